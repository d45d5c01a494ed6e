#pragma once
// Selection files on the command line: what info shows of them and the conversions of
// convert (a selection file to a grey PNG mask and back, and to another selection file).
#include <string>

namespace nibora::cli {

// Whether path names a selection file (by its extension).
bool IsSelectionPath(const std::string& path);
// Rectangle, size and the number of selected pixels. Process status: 0, or 1 when the file
// cannot be read.
int SelectionInfo(const std::string& path, bool json);
// in or out is a selection file; the other a selection file or a PNG whose grey value of
// each pixel is the selection value (a PNG read back covers the rectangle from (0, 0)).
int SelectionConvert(const std::string& in, const std::string& out);

}  // namespace nibora::cli
