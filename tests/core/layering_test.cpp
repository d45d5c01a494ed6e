// The core's folders include only from folders below them, and never from Qt. The build
// links one library per folder in the same order; this test also catches the upward
// includes of headers that a link alone would not notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace nibora {
namespace {

namespace fs = std::filesystem;

// Folders of src/core, bottom up; folders of one rank may not include each other.
const std::map<std::string, int>& Ranks() {
    static const std::map<std::string, int> ranks = {
        {"util", 0},   {"image", 1},  {"draw", 2},   {"undo", 2},  {"doc", 3},
        {"view", 4},   {"format", 5}, {"select", 5}, {"filter", 5}, {"anim", 5},
        {"session", 6}, {"input", 7}, {"app", 8},
    };
    return ranks;
}

struct IncludeFault {
    std::string where;  // file:line
    std::string text;
};

// The faults of one source file: includes of a folder that is not below its own, of an
// unknown folder, and of Qt.
std::vector<IncludeFault> FaultsOf(const fs::path& file, const std::string& folder) {
    static const std::regex local(R"re(^\s*#\s*include\s*"([^"/]+)/[^"]*")re");
    static const std::regex system(R"re(^\s*#\s*include\s*<(Q[A-Za-z]*|qt[a-z]*)[/>])re");
    std::vector<IncludeFault> faults;
    const int own = Ranks().at(folder);
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        std::string why;
        if (std::regex_search(line, m, local)) {
            const std::string target = m[1];
            auto it = Ranks().find(target);
            if (it == Ranks().end()) {
                why = "unknown folder";
            } else if (target != folder && it->second >= own) {
                why = "not below " + folder;
            }
        } else if (std::regex_search(line, m, system)) {
            why = "Qt in the core";
        }
        if (!why.empty()) {
            faults.push_back({file.string() + ":" + std::to_string(n), line + "  (" + why + ")"});
        }
    }
    return faults;
}

TEST(Layering, EveryCoreIncludeFollowsTheFolderOrder) {
    const fs::path core = fs::path(NIBORA_SOURCE_DIR) / "src" / "core";
    ASSERT_TRUE(fs::is_directory(core)) << core;
    std::vector<IncludeFault> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(core)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path rel = fs::relative(entry.path(), core);
        const std::string folder = rel.begin()->string();
        if (rel.begin() == std::prev(rel.end()) || !Ranks().count(folder)) {
            faults.push_back({entry.path().string(), "file outside the known folders"});
            continue;
        }
        ++files;
        for (auto& f : FaultsOf(entry.path(), folder)) faults.push_back(std::move(f));
    }
    EXPECT_GT(files, 0);
    std::ostringstream report;
    for (const auto& f : faults) report << f.where << ": " << f.text << "\n";
    EXPECT_TRUE(faults.empty()) << report.str();
}

}  // namespace
}  // namespace nibora
