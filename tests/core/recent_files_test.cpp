// The recent-file list: a file goes first and is listed once, a full list loses its last
// entry, a dropped entry closes the gap.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/recent_files.h"

namespace nibora {
namespace {

// Runs tables of cases through the two list operations, each case giving the list before, the
// argument and the list after. Expected and actual lists are built the same way and compared
// whole, so the slots after the last entry count too. The lists are made anew for each case, so no
// case depends on the one before.
RecentFileList List(const std::vector<std::string>& entries) {
    RecentFileList files;
    // Entries fill the slots from the front; there must be no more of them than the list has
    // slots.
    for (size_t i = 0; i < entries.size(); ++i) files[i] = entries[i];
    return files;
}

// Both ends count: Numbered(0, 8) gives nine paths, and Numbered(0, 9) the ten of a full list.
std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back("/d/" + std::to_string(i) + ".nbd");
    return v;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, so a char with its top bit
        // set is cast to unsigned first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

TEST(RecentFiles, APathGoesFirstOnce) {
    std::vector<std::string> shifted = Numbered(0, 8);
    shifted.insert(shifted.begin(), "/d/new.nbd");
    std::vector<std::string> lastFirst = Numbered(0, 8);
    lastFirst.insert(lastFirst.begin(), "/d/9.nbd");
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::string path;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"empty list", {}, "/a", {"/a"}},
        {"new path", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
        {"listed path", {"/a", "/b", "/c"}, "/c", {"/c", "/a", "/b"}},
        {"already first", {"/a", "/b"}, "/a", {"/a", "/b"}},
        {"same file in another case: the new spelling", {"/a", "/B.nbd", "/c"}, "/b.nbd", {"/b.nbd", "/a", "/c"}},
        {"full list loses its last", Numbered(0, 9), "/d/new.nbd", shifted},
        {"full list, the last listed again", Numbered(0, 9), "/d/9.nbd", lastFirst},
    };
    for (const Case& c : cases) {
        RecentFileList files = List(c.before);
        PutRecentFileFirst(files, c.path, SameIgnoringCase);
        EXPECT_EQ(files, List(c.after)) << c.what;
    }
}

TEST(RecentFiles, ADroppedEntryClosesTheGap) {
    const std::vector<std::string> full = Numbered(0, 9);
    struct Case {
        std::vector<std::string> before;
        int index;
        bool changed;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"/a", "/b", "/c"}, 0, true, {"/b", "/c"}},
        {{"/a", "/b", "/c"}, 1, true, {"/a", "/c"}},
        {full, 9, true, Numbered(0, 8)},
        {full, 0, true, Numbered(1, 9)},
        {full, -1, false, full},
        {full, 10, false, full},
    };
    for (const Case& c : cases) {
        RecentFileList files = List(c.before);
        // A return of false goes with an untouched list: -1 and 10 lie just outside the slots 0 to
        // 9.
        EXPECT_EQ(DropRecentFile(files, c.index), c.changed) << c.index;
        EXPECT_EQ(files, List(c.after)) << c.index;
    }
}

}  // namespace
}  // namespace nibora
