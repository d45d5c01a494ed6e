/*
 * Turns the UTF-16 bytes of a language file into a map of sections and items and answers text
 * lookups from it, with a fallback when the item is absent. LoadLanguage drives the loading: it
 * picks a code, FindLanguageFile turns that into a path, and LoadFile reads the bytes and hands
 * them to Load, which replaces the map. Text, ErrorText and QuestionText go through Find and so
 * share its range check. The free functions cut list texts into segments and match file names
 * without regard to ASCII case; they keep no state.
 */
#include "app/text_table.h"

#include <algorithm>
#include <system_error>

#include "app/builtin_texts.h"
#include "util/utf.h"
#include "util/whole_file.h"

namespace nibora {

namespace fs = std::filesystem;

namespace {

// Converts UTF-16 units to UTF-8, resolving the escapes \n, \t and \\.
std::string ItemText(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        // The pair is consumed as a whole, so two backslashes followed by n give one backslash and
        // the letter n, not a line break. A backslash at the very end has no partner and is copied
        // as it is.
        if (units[i] == u'\\' && i + 1 < units.size()) {
            const char16_t next = units[i + 1];
            if (next == u'n' || next == u't' || next == u'\\') {
                out.push_back(next == u'n' ? '\n' : next == u't' ? '\t' : '\\');
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, NextCodePoint(units, i));
    }
    return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number read as a 16-bit value (wrapping), from units[pos]; pos moves past it.
uint16_t ReadNumber(std::u16string_view line, size_t& pos) {
    uint16_t value = 0;
    while (pos < line.size() && IsDigit(line[pos])) {
        // The cast back to 16 bits does the wrapping: 65537 gives 1 and so names the same section
        // or item as 1. Without any digit the result is 0.
        value = static_cast<uint16_t>(value * 10 + (line[pos] - u'0'));
        ++pos;
    }
    return value;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

}  // namespace

TextTable::LoadResult TextTable::Load(std::span<const uint8_t> bytes) {
    sections_.clear();
    if (bytes.size() > kMaxFileSize) return LoadResult::TooLarge;
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return LoadResult::NoByteOrderMark;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Starts behind the byte-order mark; an odd last byte has no partner and is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }

    Section* open = nullptr;  // null before the first section and inside a duplicate one
    Section ignored;
    std::u16string_view rest(text);
    while (!rest.empty()) {
        // A CR LF pair ends the line at the CR and leaves an empty line before the LF, which the
        // test for an empty line skips.
        const size_t end = rest.find_first_of(u"\r\n");
        const std::u16string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
        if (line.empty()) continue;
        if (line[0] == u'[') {
            size_t pos = 1;
            int kind = 0;
            // "[D12]" gives kind 1 and number 12, "[12]" kind 0 and number 12. One letter at most
            // is skipped, so "[DD5]" reads number 0.
            if (pos < line.size() && !IsDigit(line[pos])) {
                const char16_t letter = line[pos++];
                kind = (letter == u'D' || letter == u'd') ? 1 : (letter == u'S' || letter == u's') ? 2 : 0;
            }
            const uint16_t id = ReadNumber(line, pos);
            const auto [it, added] = sections_.try_emplace(id);
            if (added) it->second.kind = kind;
            // Items of a repeated section go into ignored, which is thrown away on return. The
            // pointer into the map stays valid while more sections are added, because std::map
            // does not move its elements.
            open = added ? &it->second : &ignored;
        } else if (IsDigit(line[0]) && open != nullptr) {
            size_t pos = 0;
            const uint16_t item = ReadNumber(line, pos);
            while (pos < line.size() && line[pos] == u'=') ++pos;
            // An item without text, such as "5=", is stored as an empty string. Find then returns
            // it and the fallback is not used.
            open->items.try_emplace(item, ItemText(line.substr(pos)));
        }
    }
    return LoadResult::Ok;
}

TextTable::LoadResult TextTable::LoadFile(const fs::path& path) {
    sections_.clear();
    std::vector<uint8_t> bytes;
    switch (ReadWholeFile(path, bytes, kMaxFileSize)) {
        case FileReadResult::Ok: return Load(bytes);
        case FileReadResult::TooLarge: return LoadResult::TooLarge;
        default: return LoadResult::CannotRead;
    }
}

const std::string* TextTable::Find(int section, int item) const {
    // Checked before the casts below: 65536 would otherwise wrap to 0 and find section or item 0.
    if (section < 0 || section > 0xFFFF || item < 0 || item > 0xFFFF) return nullptr;
    const auto s = sections_.find(static_cast<uint16_t>(section));
    if (s == sections_.end()) return nullptr;
    const auto i = s->second.items.find(static_cast<uint16_t>(item));
    return i == s->second.items.end() ? nullptr : &i->second;
}

std::string TextTable::Text(int section, int item, std::string_view fallback) const {
    const std::string* found = Find(section, item);
    return found ? *found : std::string(fallback);
}

std::string TextTable::Text(int section, int item, int builtinId) const {
    return Text(section, item, BuiltinText(builtinId));
}

std::string TextTable::ErrorText(int textId) const { return Text(text_section::kErrors, textId, textId); }

std::string TextTable::QuestionText(int textId) const { return Text(text_section::kQuestions, textId, textId); }

int TextTable::SectionKind(int section) const {
    if (section < 0 || section > 0xFFFF) return -1;
    const auto s = sections_.find(static_cast<uint16_t>(section));
    return s == sections_.end() ? -1 : s->second.kind;
}

std::vector<std::pair<int, std::string>> TextTable::SectionItems(int section) const {
    std::vector<std::pair<int, std::string>> items;
    if (section < 0 || section > 0xFFFF) return items;
    const auto s = sections_.find(static_cast<uint16_t>(section));
    if (s == sections_.end()) return items;
    for (const auto& [id, text] : s->second.items) items.emplace_back(id, text);
    return items;
}

std::string TextSegment(std::string_view text, int index, char sep) {
    // Empty segments count: "a;;b" has "" at index 1 and "b" at index 2. A negative index matches
    // nothing and gives an empty string.
    for (int i = 0; !text.empty(); ++i) {
        const size_t end = text.find(sep);
        if (i == index) return std::string(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::string();
}

std::vector<std::string> TerminatedSegments(std::string_view text, char sep) {
    std::vector<std::string> segments;
    for (size_t end; (end = text.find(sep)) != std::string_view::npos; text.remove_prefix(end + 1)) {
        segments.emplace_back(text.substr(0, end));
    }
    return segments;
}

std::vector<std::string> ListEntries(std::string_view text) {
    // A "/" at the end makes ";" an ordinary character: "a;b/c/" gives "a;b" and "c".
    return TerminatedSegments(text, !text.empty() && text.back() == '/' ? '/' : ';');
}

std::vector<LanguageFile> FindLanguageFiles(std::span<const fs::path> dirs) {
    std::vector<LanguageFile> files;
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        // With error codes instead of exceptions, a folder that is missing or fails midway just
        // ends its loop, and the entries found so far are kept.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // 11 is 5 for the prefix, 2 for the code and 4 for the extension; testing it first
            // keeps substr(7) within the name.
            if (name.size() != 11 || !EqualNoCase(name.substr(0, 5), "lang_") || !EqualNoCase(name.substr(7), ".txt")) {
                continue;
            }
            std::error_code typeEc;
            if (!it->is_regular_file(typeEc)) continue;
            const std::string code = name.substr(5, 2);
            const bool known = std::any_of(files.begin(), files.end(),
                                           [&](const LanguageFile& f) { return EqualNoCase(f.code, code); });
            if (!known) files.push_back({code, it->path()});
        }
    }
    std::sort(files.begin(), files.end(), [](const LanguageFile& a, const LanguageFile& b) {
        return LowerCopy(a.code) < LowerCopy(b.code);
    });
    return files;
}

fs::path FindLanguageFile(std::span<const fs::path> dirs, std::string_view code) {
    if (code.empty()) return fs::path();
    const std::string wanted = "lang_" + std::string(code) + ".txt";
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (EqualNoCase(it->path().filename().string(), wanted) && it->is_regular_file(typeEc)) return it->path();
        }
    }
    return fs::path();
}

fs::path LoadLanguage(TextTable& table, std::string_view langSetting, std::string_view systemLanguage,
                      std::span<const fs::path> dirs) {
    table.Clear();
    auto tryCode = [&](std::string_view code) {
        const fs::path path = FindLanguageFile(dirs, code);
        return (!path.empty() && table.LoadFile(path) == TextTable::LoadResult::Ok) ? path : fs::path();
    };
    // A set language whose file does not load is not replaced by the system language: with "de"
    // set, "fr" as system language and no lang_de.txt, English is tried next.
    fs::path loaded = tryCode(langSetting.empty() ? systemLanguage : langSetting);
    const bool japanese = systemLanguage.size() >= 2 && EqualNoCase(systemLanguage.substr(0, 2), "ja");
    if (loaded.empty() && !japanese) loaded = tryCode("en");
    if (loaded.empty()) table.Clear();
    return loaded;
}

int CheckedLanguageItem(std::span<const LanguageFile> files, std::string_view lang) {
    if (lang.empty()) return 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (EqualNoCase(files[i].code, lang)) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace nibora
