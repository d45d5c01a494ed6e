#pragma once
// Stepping through the pictures of a folder (the image view's next and previous file):
// the bmp, png, jpg and gif files of the folder, in any case, sorted by name without
// regard to case; the ends do not wrap around.
#include <filesystem>
#include <string>
#include <vector>

namespace nibora {

// The picture files' names in folder, in that order; empty when it cannot be read.
std::vector<std::string> ListFolderPictures(const std::filesystem::path& folder);
// The picture after (next) or before the file at path in its folder; empty at either
// end or when path is not among them.
std::filesystem::path NeighbourPicture(const std::filesystem::path& path, bool next);

}  // namespace nibora
