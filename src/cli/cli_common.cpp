/*
 * Prints the error lines that subcommands share and opens their input, turning a read failure into
 * a message and exit code 1.
 */
#include "cli_common.h"

#include <cstdio>

#include "app/builtin_texts.h"
#include "app/file_jobs.h"
#include "format/read_result.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora::cli {

using namespace nibora;

int Fail(const std::string& what, std::string_view english, int textId) {
    // The texts are string views, which need not end in a null, so each is printed with an
    // explicit length.
    std::fprintf(stderr, "nibora2-cli: %s: %.*s (%.*s)\n", what.c_str(), static_cast<int>(english.size()),
                 english.data(), static_cast<int>(BuiltinText(textId).size()), BuiltinText(textId).data());
    return 1;
}

int FailPlain(const std::string& what, std::string_view english) {
    std::fprintf(stderr, "nibora2-cli: %s: %.*s\n", what.c_str(), static_cast<int>(english.size()), english.data());
    return 1;
}

// status is written only on failure.
bool Open(CanvasState& state, const std::string& path, int& status) {
    NullProgress progress;
    const ReadResult r = OpenFile(state, path, progress);
    if (r == ReadResult::Ok) return true;
    status = Fail(path, ReadResultMessage(r), ReadResultMessageId(r));
    return false;
}

}  // namespace nibora::cli
