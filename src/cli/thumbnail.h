#pragma once
// nibora2-cli thumbnail IN OUT SIZE: the picture a file manager shows for a document.
#include <string>
#include <vector>

namespace nibora::cli {

// The stored thumbnail of a document when it is at least SIZE on its longer side (reduced
// to SIZE), else the document (or image) composed and reduced; written to OUT as PNG.
// Returns the process status: 0 done, 1 the input could not be read or OUT written, 2 usage.
int Thumbnail(const std::vector<std::string>& args);

}  // namespace nibora::cli
