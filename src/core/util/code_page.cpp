/*
 * Converts names between an 8-bit code page and UTF-16 by way of iconv. Both directions open a
 * converter for the call and share one loop that puts a replacement where input cannot be
 * converted, so bad text never makes them fail; only a converter that cannot be opened does. The
 * cutting variant repeats the conversion on ever shorter text.
 */
#include "util/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace nibora {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1, not null; the destructor must not close that value.
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; an input sequence that cannot be converted is skipped by
    // skipUnit bytes and replaced by replacement (already in the target encoding).
    std::string Run(const char* in, size_t size, size_t skipUnit, std::string_view replacement) {
        std::string out;
        std::vector<char> buf(size * 4 + 16);
        char* src = const_cast<char*>(in);
        size_t left = size;
        while (left > 0) {
            char* dst = buf.data();
            size_t room = buf.size();
            const size_t rc = iconv(cd_, &src, &left, &dst, &room);
            // Append before looking at rc: iconv may have converted a good prefix before it
            // stopped.
            out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut at the end): replace and go on.
            const size_t skip = left < skipUnit ? left : skipUnit;
            // Skipping at least one byte guarantees progress, and the cap keeps left from wrapping
            // below zero.
            src += skip;
            left -= skip;
            out.append(replacement);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

bool LegacyToUtf16(std::string_view bytes, const char* codePage, std::u16string& out) {
    out.clear();
    Converter conv("UTF-16LE", codePage);
    if (!conv.Ok()) return false;
    // U+FFFD in little-endian order; without a terminator, its length has to be passed explicitly.
    static constexpr char kReplacement[2] = {static_cast<char>(0xFD), static_cast<char>(0xFF)};
    const std::string utf16 = conv.Run(bytes.data(), bytes.size(), 1, std::string_view(kReplacement, 2));
    out.resize(utf16.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        // The uint8_t casts prevent sign extension where char is signed: bytes 0x42 0x30 give
        // 0x3042.
        out[i] = static_cast<char16_t>(static_cast<uint8_t>(utf16[2 * i]) | (static_cast<uint8_t>(utf16[2 * i + 1]) << 8));
    }
    return true;
}

bool Utf16ToLegacy(std::u16string_view text, const char* codePage, std::string& out) {
    out.clear();
    Converter conv(codePage, "UTF-16LE");
    if (!conv.Ok()) return false;
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    out = conv.Run(bytes.data(), bytes.size(), 2, "?");
    return true;
}

bool Utf16ToLegacyCut(std::u16string_view text, const char* codePage, size_t maxBytes, std::string& out) {
    if (!Utf16ToLegacy(text, codePage, out)) return false;
    // Bytes per character vary, so the length is found by converting: three double-byte characters
    // with maxBytes 5 go from 6 bytes to 4.
    while (out.size() > maxBytes && !text.empty()) {
        // Drop a whole character (a surrogate pair is one) and convert again.
        size_t cut = text.size() - 1;
        if (cut > 0 && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) {
            --cut;
        }
        text = text.substr(0, cut);
        Utf16ToLegacy(text, codePage, out);
    }
    return true;
}

}  // namespace nibora
