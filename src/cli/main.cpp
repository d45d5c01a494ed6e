// nibora2-cli: headless conversion and inspection of documents (links only nibora_core).
#include <cstdio>
#include <cstring>

namespace {

void PrintHelp() {
    std::puts(
        "Usage: nibora2-cli [--help] [--version]\n"
        "\n"
        "Headless tool of the Nibora2 drawing program.\n"
        "  --help       show this text\n"
        "  --version    show the version");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return argc < 2 ? 1 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("nibora2-cli %s\n", NIBORA_VERSION);
        return 0;
    }
    std::fprintf(stderr, "nibora2-cli: unknown command '%s' (try --help)\n", argv[1]);
    return 2;
}
