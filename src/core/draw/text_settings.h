#pragma once
// The text tool's settings ([Text] in config.ini): face, size in points, spacing and the
// switches of the text dialog.
#include <cstdint>
#include <string>

namespace nibora {

// Bits of TextSettings::flag.
inline constexpr int32_t kTextBold = 1 << 0;
inline constexpr int32_t kTextItalic = 1 << 1;
inline constexpr int32_t kTextVertical = 1 << 2;
inline constexpr int32_t kTextAntiAlias = 1 << 3;
inline constexpr int32_t kTextHalfWidthHorizontal = 1 << 4;  // half-width runs read across in vertical text
inline constexpr int32_t kTextFontHasVertical = 1 << 7;      // the chosen font has a vertical form
inline constexpr int32_t kTextPreview = 1 << 8;

inline constexpr int32_t kTextMinSize = 1, kTextMaxSize = 1000;
inline constexpr int32_t kTextMinSpace = -500, kTextMaxSpace = 1000;

struct TextSettings {
    std::string name = "ＭＳ Ｐゴシック";  // face name, at most 31 bytes
    int32_t size = 12;                       // points
    int32_t charSpace = 0;                   // extra pixels between characters
    int32_t lineSpace = 0;                   // extra pixels between lines
    int32_t flag = 256;
    uint8_t charSet = 1;  // 2 for symbol fonts; set when a font is chosen, not saved

    bool operator==(const TextSettings&) const = default;

    // Vertical text needs the switch and a font with a vertical form.
    bool Vertical() const { return (flag & kTextVertical) && (flag & kTextFontHasVertical); }
};

}  // namespace nibora
