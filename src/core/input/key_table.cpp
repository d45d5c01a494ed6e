/*
 * Maps keys to numbered commands and keeps that map on disk. The range table decides which numbers
 * are commands and to which group each belongs; Bind, ParseKeyFile and OnKeyDown all ask it
 * through GroupOfCommand. An entry of 0 means an unbound key, and both Bind and ParseKeyFile keep
 * a command on one key at most. LoadKeys goes through ParseKeyFile and SaveKeys through
 * SerializeKeyTable, so the byte layout is known only to those two.
 */
#include "input/key_table.h"

#include <cstring>

#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

// The ranges must not overlap, since GroupOfCommand returns the first one that matches.
constexpr KeyCommandRange kRanges[] = {
    {KeyCommandGroup::MainMenu, 10000, 1000},
    {KeyCommandGroup::LayerMenu, 12000, 1000},
    {KeyCommandGroup::Tool, 1000, 15},
    {KeyCommandGroup::DrawType, 1100, 8},
    {KeyCommandGroup::LayerOperation, 1200, 5},
    {KeyCommandGroup::Other, 1300, 9},
    {KeyCommandGroup::HeldTool, 1400, 15},
    {KeyCommandGroup::HeldDrawType, 1500, 8},
    {KeyCommandGroup::HeldBrush, 1600, 5},
    {KeyCommandGroup::SwitchBrush, 1650, 5},
    {KeyCommandGroup::HeldOther, 1700, 1},
};

constexpr char kMagic[8] = {'N', 'B', 'R', 'W', '2', 'K', 'E', 'Y'};
constexpr int kFirstScannedKey = 33;
constexpr int kLastScannedKey = 225;

}  // namespace

std::span<const KeyCommandRange> KeyCommandRanges() { return kRanges; }

// For example 1203 gives LayerOperation with index 3, while 1015 lies just past the Tool range and
// gives None with index 0.
KeyCommandGroup GroupOfCommand(int command, int* index) {
    for (const KeyCommandRange& r : kRanges) {
        if (command >= r.first && command < r.first + r.count) {
            if (index) *index = command - r.first;
            return r.group;
        }
    }
    if (index) *index = 0;
    return KeyCommandGroup::None;
}

bool IsHeldGroup(KeyCommandGroup group) {
    return group == KeyCommandGroup::HeldTool || group == KeyCommandGroup::HeldDrawType ||
           group == KeyCommandGroup::HeldBrush || group == KeyCommandGroup::HeldOther;
}

uint16_t KeyTable::Command(int code) const {
    return (code >= 0 && code < kKeyCount) ? keys_[static_cast<size_t>(code)] : 0;
}

int KeyTable::KeyForCommand(int command) const {
    // Unbound entries hold 0, so a search for 0 would otherwise report the first free key.
    if (command <= 0) return 0;
    for (int code = 0; code < kKeyCount; ++code) {
        if (keys_[static_cast<size_t>(code)] == command) return code;
    }
    return 0;
}

bool KeyTable::IsBindableKey(int code) {
    return (code >= 33 && code <= 40) || (code >= 48 && code <= 119) || (code >= 124 && code <= 143) ||
           (code >= 146 && code <= 225);
}

bool KeyTable::Bind(int command, int code) {
    if (GroupOfCommand(command) == KeyCommandGroup::None) return false;
    // The old key is freed before the new code is tested, which is how an unbindable code ends up
    // clearing the command.
    ClearCommand(command);
    if (IsBindableKey(code)) keys_[static_cast<size_t>(code)] = static_cast<uint16_t>(command);
    return true;
}

void KeyTable::ClearCommand(int command) {
    for (uint16_t& k : keys_) {
        if (k == command) k = 0;
    }
}

void KeyTable::ClearAll() { keys_.fill(0); }

bool ParseKeyFile(std::span<const uint8_t> bytes, KeyTable& table) {
    table.keys_.fill(0);
    if (bytes.size() < 9 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || bytes[8] != 0) return false;
    // Integer division drops an odd last byte: 14 bytes leave 5 after the header, which is 2
    // entries, codes 0 and 1.
    const size_t available = (bytes.size() - 9) / 2;
    const size_t count = available < KeyTable::kKeyCount ? available : KeyTable::kKeyCount;
    // Code 0 is no key: an entry there could never fire and would make KeyForCommand's
    // "0: none" ambiguous.
    for (size_t code = 1; code < count; ++code) {
        const uint16_t command = LoadU16LE(bytes.data() + 9 + 2 * code);
        if (GroupOfCommand(command) == KeyCommandGroup::None) continue;
        if (table.KeyForCommand(command) != 0) continue;  // already bound to a lower code
        table.keys_[code] = command;
    }
    return true;
}

bool LoadKeys(const std::filesystem::path& path, KeyTable& table) {
    uint8_t bytes[kKeyFileSize];
    size_t got = 0;
    // A failed read counts as zero bytes, so ParseKeyFile still clears the table and returns
    // false.
    if (!ReadFileHead(path, bytes, sizeof bytes, got)) got = 0;
    return ParseKeyFile(std::span(bytes, got), table);
}

std::vector<uint8_t> SerializeKeyTable(const KeyTable& table) {
    std::vector<uint8_t> bytes(kKeyFileSize, 0);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    for (size_t code = 0; code < KeyTable::kKeyCount; ++code) {
        // The last entry, code 255, fills bytes 519 and 520, the end of the 521-byte file.
        StoreU16LE(bytes.data() + 9 + 2 * code, table.Entries()[code]);
    }
    return bytes;
}

bool SaveKeys(const std::filesystem::path& path, KeyTable& table) {
    if (!table.Modified()) return true;
    if (!WriteFileAtomic(path, SerializeKeyTable(table))) return false;
    // The flag is cleared only after the write succeeded, so a failed save is tried again on the
    // next call.
    table.SetModified(false);
    return true;
}

KeyAction OnKeyDown(const KeyTable& table, int code) {
    KeyAction action;
    const int command = table.Command(code);
    if (command == 0) return action;
    action.group = GroupOfCommand(command, &action.index);
    if (action.group == KeyCommandGroup::None) return action;
    action.command = command;
    action.used = true;
    return action;
}

int HeldCommand(const KeyTable& table, const HeldKeys& keys, int first, int last) {
    for (int code = kFirstScannedKey; code <= kLastScannedKey; ++code) {
        const int command = table.Command(code);
        // A held key bound outside first..last does not end the scan, so keys of other groups can
        // be down at the same time.
        if (command != 0 && command >= first && command <= last && keys.IsHeld(code)) return command - first;
    }
    return -1;
}

}  // namespace nibora
