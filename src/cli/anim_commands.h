#pragma once
// The animation subcommands of nibora2-cli: a document's frames as an animated GIF
// (convert IN OUT.gif) and as numbered pictures (export-frames).
#include <string>
#include <vector>

namespace nibora::cli {

// True when convert's output path (the second path argument) ends in ".gif".
bool WantsGif(const std::vector<std::string>& args);
// convert IN OUT.gif [--fps N] [--colours N] [--size WxH]
int ConvertToGif(const std::vector<std::string>& args);
// export-frames IN OUTDIR [--png|--png32|--bmp] [--layers] [--prefix P]
int ExportFrames(const std::vector<std::string>& args);

}  // namespace nibora::cli
