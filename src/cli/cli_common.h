#pragma once
// What the subcommands of nibora2-cli share: error lines and opening an input file as the
// program's open command does.
#include <string>
#include <string_view>

namespace nibora {
struct CanvasState;
}

namespace nibora::cli {

inline constexpr int kSaveFailedText = 41011;

// Prints "nibora2-cli: what: english (program text)" to stderr; returns 1.
int Fail(const std::string& what, std::string_view english, int textId);
// Prints "nibora2-cli: what: english" to stderr; returns 1.
int FailPlain(const std::string& what, std::string_view english);
// Opens path into state; on failure prints why and sets status.
bool Open(nibora::CanvasState& state, const std::string& path, int& status);

}  // namespace nibora::cli
