#pragma once
// nibora2-cli text IN OUT X Y TEXT [options]: writes a text into the current layer of a
// document or image with the text tool's layout and the installed fonts, no display needed.
#include <string>
#include <vector>

namespace nibora::cli {

extern const char* const kTextUsage;

// Returns the process status: 0 done, 1 the input, the font or the output failed, 2 usage.
int TextCommand(const std::vector<std::string>& args);

}  // namespace nibora::cli
