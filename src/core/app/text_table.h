#pragma once
// Interface texts: the built-in (Japanese) texts of the program, optionally overridden
// by a language file "lang_XX.txt". Every place that shows a text asks the table by
// section and item number and falls back to the built-in text (app/builtin_texts.h).
//
// Texts are UTF-8 std::string throughout; the language file's UTF-16 is converted when it
// is loaded (an unpaired surrogate becomes U+FFFD).
//
// Language file: UTF-16 little-endian beginning with the byte-order mark FEFF (a file
// without it is rejected). A line "[" + optional letter (D: dialog, S: string, other:
// menu or other) + decimal section number opens a section (the rest of the line is
// ignored). Inside a section a line beginning with a digit is an item: its number, any
// number of "=", then the text to the end of the line, where \n is a line break, \t a
// tab and \\ one backslash (any other backslash stays). Other lines are ignored. Numbers
// are 16-bit. The first of two sections or items with the same number wins.
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nibora {

class TextTable {
public:
    enum class LoadResult { Ok, CannotRead, TooLarge, NoByteOrderMark };
    // Language files are small; a larger file is refused before it is read.
    static constexpr size_t kMaxFileSize = 4u << 20;

    // Replaces the table with the parsed file; on any failure the table is left empty.
    LoadResult Load(std::span<const uint8_t> bytes);
    LoadResult LoadFile(const std::filesystem::path& path);
    void Clear() { sections_.clear(); }
    bool Empty() const { return sections_.empty(); }

    // The item's text, or null. The pointer stays valid until the table is reloaded.
    const std::string* Find(int section, int item) const;
    // The item's text, else the fallback.
    std::string Text(int section, int item, std::string_view fallback) const;
    // The item's text, else built-in text builtinId.
    std::string Text(int section, int item, int builtinId) const;
    // Message box texts: error messages (section 900) and questions (901) by text id.
    std::string ErrorText(int textId) const;
    std::string QuestionText(int textId) const;

    // Kind of a section: 1 dialog ("[D..."), 2 string ("[S..."), 0 other; -1 when absent.
    int SectionKind(int section) const;
    // Items of a section in increasing number (empty when absent).
    std::vector<std::pair<int, std::string>> SectionItems(int section) const;

private:
    struct Section {
        int kind = 0;
        std::map<uint16_t, std::string> items;
    };
    std::map<uint16_t, Section> sections_;
};

// Segment index of a text whose segments each end with sep; a last segment without sep
// counts too. Empty when there are fewer segments.
std::string TextSegment(std::string_view text, int index, char sep = ';');
// The segments that end with sep (a last one without it is dropped): the entries a
// language file gives for a list control, which replace the existing entries one by one.
std::vector<std::string> TerminatedSegments(std::string_view text, char sep = ';');
// The entries of a built-in list text: each ends with "/" when the text ends with "/"
// (texts 42000, 42001, 42004, 42005), else with ";".
std::vector<std::string> ListEntries(std::string_view text);

// Language files found in the data folders: "lang_??.txt" with the two characters as
// code, sorted by code; for a code found in two folders the earlier folder wins.
struct LanguageFile {
    std::string code;
    std::filesystem::path path;
};
std::vector<LanguageFile> FindLanguageFiles(std::span<const std::filesystem::path> dirs);
// "lang_" + code + ".txt" (compared without regard to case) in the first folder holding
// it; empty when none does.
std::filesystem::path FindLanguageFile(std::span<const std::filesystem::path> dirs, std::string_view code);

// Chooses and loads the language: the file of langSetting when it is not empty, else of
// systemLanguage (the ISO 639 code of the user's locale, e.g. QLocale's "fr"). When that
// fails and the system language is not Japanese, lang_en.txt. Returns the loaded file, or
// an empty path with the table empty (the built-in texts apply).
std::filesystem::path LoadLanguage(TextTable& table, std::string_view langSetting, std::string_view systemLanguage,
                                   std::span<const std::filesystem::path> dirs);

// The language menu: item 0 is "デフォルト" (command 10550), item n + 1 is files[n]
// (command 8100 + n). The checked item: the one whose code equals lang ignoring case,
// else 0.
inline constexpr int kLanguageCommandFirst = 8100;
inline constexpr int kLanguageCommandLast = 8159;
inline constexpr int kDefaultLanguageCommand = 10550;
int CheckedLanguageItem(std::span<const LanguageFile> files, std::string_view lang);

}  // namespace nibora
