#pragma once
// config.ini: the file that keeps the settings from run to run. The file is 8-bit text
// (UTF-8 on this platform: paths are stored byte for byte as the file system gives them),
// lines end in CR LF when written.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "session/settings.h"

namespace nibora {

// The largest config.ini that is read; a larger file is not used.
inline constexpr size_t kMaxSettingsFileSize = 1u << 20;

// Resets settings and layout to their defaults, then reads the file. A missing, empty,
// oversized or unreadable file, or one without the "ver" line in section [Nibora2],
// leaves every value at its default (false). After reading, EtcViewFlag loses bits 0x02
// and 0x10 (mirror display and full screen never survive a restart); every other value
// stays as read, a paper-colour index above 4 included. Never fails hard: a value that
// does not parse reads 0 (or the hex digits before the first foreign character), a short
// list keeps the defaults of its missing items.
bool ReadSettings(const std::filesystem::path& path, Settings& settings, WindowLayout& layout);
bool ReadSettingsFromBytes(std::span<const uint8_t> bytes, Settings& settings, WindowLayout& layout);

// The whole file text, every key in its fixed order, also those at their defaults.
std::string FormatSettings(const Settings& settings, const WindowLayout& layout);
// Writes the file atomically (temporary file beside it, flushed, renamed over it); on
// failure the old file stays as it was and false is returned.
bool WriteSettings(const std::filesystem::path& path, const Settings& settings, const WindowLayout& layout);

}  // namespace nibora
