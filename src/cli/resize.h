#pragma once
// nibora2-cli resize IN OUT --size WxH [--lanczos 2|3]: a document or image scaled as the
// canvas-scale command scales it (every layer, Lanczos3 unless asked otherwise), written
// by OUT's extension.
#include <string>
#include <vector>

namespace nibora::cli {

// Process status: 0 done, 1 the input could not be read or OUT written, 2 usage.
int Resize(const std::vector<std::string>& args);

}  // namespace nibora::cli
