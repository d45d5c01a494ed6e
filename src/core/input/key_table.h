#pragma once
// Key assignments: one command number per virtual-key code (input/virtual_key.h), stored
// in key.dat. A binding either runs a command when its key goes down (menu commands,
// tool and draw-type changes, layer and view steps, brush switches) or changes what a
// pointer press does while its key is held ("key + operation" commands). Each command is
// bound to at most one key and each key to at most one command.
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace nibora {

// The command groups, in the order of the key-settings tree (group names: text 40400).
enum class KeyCommandGroup : uint8_t {
    None,
    MainMenu,        // 10000..10999: the main window's menu command, at key-down
    LayerMenu,       // 12000..12999: the layer window's menu command
    Tool,            // 1000..1014: select tool n - 1000
    DrawType,        // 1100..1107: with the brush or dot pen, select sub-type n - 1100
    LayerOperation,  // 1200..1204: current layer up, down, opacity -1, +1, toggle visible
    Other,           // 1300..1308: zoom in, out, 100 %, rotation 0, brush up, down,
                     //   registered [1] / previous brush, rotate left, rotate right
    HeldTool,        // 1400..1414: while held, a left press uses tool n - 1400
    HeldDrawType,    // 1500..1507: while held, a brush or dot press uses sub-type n - 1500
    HeldBrush,       // 1600..1604: while held, a left press draws with registered brush n - 1600
    SwitchBrush,     // 1650..1654: select registered brush n - 1650
    HeldOther,       // 1700: while held, a left press starts the zoom drag
};

struct KeyCommandRange {
    KeyCommandGroup group;
    int first;
    int count;
};

// The groups with their command numbers, in tree order.
std::span<const KeyCommandRange> KeyCommandRanges();
// The group of a command number (None for a number no group has); index = command - first.
KeyCommandGroup GroupOfCommand(int command, int* index = nullptr);
// True for the groups that act while their key is held rather than at key-down.
bool IsHeldGroup(KeyCommandGroup group);

class KeyTable {
public:
    static constexpr int kKeyCount = 256;

    // The command bound to a key code, 0 when none (or the code is out of range).
    uint16_t Command(int code) const;
    // The key code of a command, 0 when it has none.
    int KeyForCommand(int command) const;

    // Codes the key-settings dialog accepts: 33..40, 48..119, 124..143, 146..225.
    static bool IsBindableKey(int code);
    // Binds code to command, taking the key from the command that had it and freeing the
    // command's previous key. A code that cannot be bound clears the command's binding.
    // A number that is no command is refused (false).
    bool Bind(int command, int code);
    void ClearCommand(int command);
    void ClearAll();

    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    const std::array<uint16_t, kKeyCount>& Entries() const { return keys_; }

    bool operator==(const KeyTable& other) const { return keys_ == other.keys_; }

private:
    friend bool ParseKeyFile(std::span<const uint8_t> bytes, KeyTable& table);
    std::array<uint16_t, kKeyCount> keys_ = {};
    bool modified_ = false;
};

// key.dat: "NBRW2KEY", a version byte 0, then 256 little-endian uint16 command numbers.
inline constexpr size_t kKeyFileSize = 8 + 1 + 2 * KeyTable::kKeyCount;

// Clears the table, then reads it from the file's bytes. Another magic or version (or
// fewer than 9 bytes) leaves every key unbound (false); a short file leaves the entries
// it does not reach unbound; bytes after the table are ignored. An entry that is no
// command, a command already bound to a lower key code, or an entry for code 0 (no key
// has it) is dropped, so the one-key-per-command rule holds whatever the file says.
bool ParseKeyFile(std::span<const uint8_t> bytes, KeyTable& table);
// Reads key.dat; a missing or unreadable file leaves every key unbound (false).
bool LoadKeys(const std::filesystem::path& path, KeyTable& table);
std::vector<uint8_t> SerializeKeyTable(const KeyTable& table);
// Writes key.dat (atomically) when the table is modified and then clears the flag; true
// when nothing needed writing or the write succeeded.
bool SaveKeys(const std::filesystem::path& path, KeyTable& table);

// What a key-down does. used tells whether the key was taken (every bound command,
// also the held ones, which do nothing at key-down); the caller runs the action.
struct KeyAction {
    KeyCommandGroup group = KeyCommandGroup::None;
    int command = 0;  // the bound command number
    int index = 0;    // command minus the first number of its group
    bool used = false;
};
KeyAction OnKeyDown(const KeyTable& table, int code);

// Which keys are down now. The UI implements it (or uses KeyboardState), tests fake it.
class HeldKeys {
public:
    virtual ~HeldKeys() = default;
    virtual bool IsHeld(int code) const = 0;
};

// Held keys kept from key press and release events; cleared when the window loses focus,
// since releases then go elsewhere.
class KeyboardState final : public HeldKeys {
public:
    void Press(int code) {
        if (code >= 0 && code < KeyTable::kKeyCount) held_.set(static_cast<size_t>(code));
    }
    void Release(int code) {
        if (code >= 0 && code < KeyTable::kKeyCount) held_.reset(static_cast<size_t>(code));
    }
    void ReleaseAll() { held_.reset(); }
    bool IsHeld(int code) const override {
        return code >= 0 && code < KeyTable::kKeyCount && held_.test(static_cast<size_t>(code));
    }

private:
    std::bitset<KeyTable::kKeyCount> held_;
};

// Scans the codes 33..225 upwards; for the first key that is held and bound to a command
// in first..last, that command minus first; -1 when none.
int HeldCommand(const KeyTable& table, const HeldKeys& keys, int first, int last);

}  // namespace nibora
