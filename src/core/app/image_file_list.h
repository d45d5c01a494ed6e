#pragma once
// The image-file chooser's list over the "brush" or "texture" folder: inside a sub-folder
// first "<..Back>", then the sub-folders as "<name>", then the pictures (bmp, png, gif,
// jpg in any case) whose name with the sub-path stays below 64 characters. A choice is the
// sub-path ("a/b/", empty at the top) followed by the file name.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nibora {

struct ImageFileEntry {
    enum class Kind { Back, Folder, File };
    Kind kind;
    std::string name;  // the folder's or file's name; empty for Back

    std::string Label() const;  // as the list shows it
    bool operator==(const ImageFileEntry&) const = default;
};

inline constexpr size_t kImageFileNameLimit = 64;

// Whether a file name ends in .bmp, .png, .gif or .jpg, in any case.
bool IsPictureFileName(std::string_view name);

// The entries of root/subPath; empty when the folder cannot be read (apart from Back).
// Within a kind the names are in byte order.
std::vector<ImageFileEntry> ListImageFiles(const std::filesystem::path& root, std::string_view subPath);
// The sub-path of a stored choice: everything up to its last "/" (with it).
std::string ChoiceSubPath(std::string_view choice);
// The sub-path one folder up, and one folder into name.
std::string ParentSubPath(std::string_view subPath);
std::string ChildSubPath(std::string_view subPath, std::string_view name);

}  // namespace nibora
