// Key assignments: binding rules, key.dat, what a key-down does and which held key wins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "input/key_table.h"
#include "input/virtual_key.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// Builds the bytes of a key file: eight bytes of magic, a version byte left at 0, then one 16-bit
// command per key code, low byte first, at 9 + 2 * code. Binding 'A' (65) to 1000 (0x03E8) puts E8
// at byte 139 and 03 at byte 140. Codes without an entry stay 0, which means unbound.
std::vector<uint8_t> KeyFile(std::initializer_list<std::pair<int, uint16_t>> entries, size_t size = kKeyFileSize) {
    std::vector<uint8_t> bytes(kKeyFileSize, 0);
    std::memcpy(bytes.data(), "NBRW2KEY", 8);
    for (auto [code, command] : entries) {
        bytes[9 + 2 * code] = static_cast<uint8_t>(command);
        bytes[10 + 2 * code] = static_cast<uint8_t>(command >> 8);
    }
    // The size is applied after the entries are written, so a short file cuts real entries off.
    // Size 16 keeps codes 0 to 2 in bytes 9 to 14 and leaves one odd byte. Longer files are padded
    // with 0xEE, not zero, so that reading past the table would not look like unbound keys.
    bytes.resize(size, 0xEE);
    return bytes;
}

TEST(KeyTable, BindingTakesTheKeyFromItsPreviousCommand) {
    KeyTable t;
    const int f1 = vk::kF1, f2 = vk::kF1 + 1;
    ASSERT_TRUE(t.Bind(1300, f1));  // zoom in
    // Key and command are paired one to one: Bind drops the key's former command as well as the
    // command's former key.
    ASSERT_TRUE(t.Bind(1002, f1));  // a tool takes F1 away from the zoom
    EXPECT_EQ(t.KeyForCommand(1300), 0);
    EXPECT_EQ(t.KeyForCommand(1002), f1);

    ASSERT_TRUE(t.Bind(1002, f2));  // moving the tool frees F1
    EXPECT_EQ(t.Command(f1), 0);
    EXPECT_EQ(t.Command(f2), 1002);

    // The result tells whether the command is valid, not whether a key is now bound. An unbindable
    // key therefore gives true and removes the binding, while the unknown commands below give
    // false.
    EXPECT_TRUE(t.Bind(1002, vk::kSpace));  // a key that cannot be bound clears the binding
    EXPECT_EQ(t.KeyForCommand(1002), 0);
    // The two lists meet at the edges of the refused spans: 40 and 41, 47 and 48, 119 and 120, 123
    // and 124, 143 and 144, 145 and 146, 225 and 226.
    for (int code : {32, 41, 47, 120, 123, 144, 145, 226, 255}) EXPECT_FALSE(KeyTable::IsBindableKey(code)) << code;
    for (int code : {33, 40, 48, 119, 124, 143, 146, 225}) EXPECT_TRUE(KeyTable::IsBindableKey(code)) << code;

    EXPECT_FALSE(t.Bind(1015, 'A'));  // not a command
    EXPECT_FALSE(t.Bind(0, 'A'));
    EXPECT_EQ(t.Command('A'), 0);
}

TEST(KeyTable, KeyDownActionsOfEveryGroup) {
    struct Case {
        int command;
        KeyCommandGroup group;
        // The distance from the first command of the group, so 1308 gives 8 in a group that starts
        // at 1300, and 1650 gives 0.
        int index;
    };
    const Case cases[] = {
        {10003, KeyCommandGroup::MainMenu, 3},      {12015, KeyCommandGroup::LayerMenu, 15},
        {1014, KeyCommandGroup::Tool, 14},          {1107, KeyCommandGroup::DrawType, 7},
        {1204, KeyCommandGroup::LayerOperation, 4}, {1308, KeyCommandGroup::Other, 8},
        {1400, KeyCommandGroup::HeldTool, 0},       {1503, KeyCommandGroup::HeldDrawType, 3},
        {1604, KeyCommandGroup::HeldBrush, 4},      {1650, KeyCommandGroup::SwitchBrush, 0},
        {1700, KeyCommandGroup::HeldOther, 0},
    };
    for (const Case& c : cases) {
        KeyTable t;
        ASSERT_TRUE(t.Bind(c.command, 'K')) << c.command;
        const KeyAction a = OnKeyDown(t, 'K');
        EXPECT_TRUE(a.used) << c.command;  // held commands do nothing now but take the key
        EXPECT_EQ(a.group, c.group) << c.command;
        EXPECT_EQ(a.index, c.index) << c.command;
        EXPECT_EQ(a.command, c.command);
        // Brush switching (1650 to 1654) lies between the held ranges but acts at key down, so the
        // held commands are not one unbroken span.
        EXPECT_EQ(IsHeldGroup(a.group), (c.command >= 1400 && c.command < 1650) || c.command == 1700) << c.command;
    }
    KeyTable t;
    EXPECT_FALSE(OnKeyDown(t, 'K').used);
    // Codes just outside 0 to 255 must be answered as unused, not used as an index into the table.
    EXPECT_FALSE(OnKeyDown(t, 256).used);
    EXPECT_FALSE(OnKeyDown(t, -1).used);
    // Numbers beside or between the groups; 1015, for instance, follows the last tool, 1014. They
    // must belong to no group, since Bind and the file reader refuse such commands.
    for (int gap : {999, 1015, 1108, 1205, 1309, 1415, 1508, 1605, 1655, 1701, 11000, 13000}) {
        EXPECT_EQ(GroupOfCommand(gap), KeyCommandGroup::None) << gap;
    }
}

TEST(KeyTable, HeldCommandTakesTheLowestHeldKeyCode) {
    KeyTable t;
    ASSERT_TRUE(t.Bind(1403, 'Z'));
    ASSERT_TRUE(t.Bind(1405, 'B'));
    ASSERT_TRUE(t.Bind(1601, 'C'));
    KeyboardState keys;
    // The result is an offset from the first command of the range, so 0 is a valid answer and -1
    // has to stand for no held key.
    EXPECT_EQ(HeldCommand(t, keys, 1400, 1414), -1);
    keys.Press('Z');
    keys.Press('B');
    keys.Press('C');
    // 'Z' went down first, yet the key code decides, not the order of pressing: 'B' is bound to
    // 1405, and 1405 - 1400 = 5.
    EXPECT_EQ(HeldCommand(t, keys, 1400, 1414), 5);  // 'B' < 'Z'
    // 'C' is held too but bound outside 1400 to 1414, so it affects only the query for its own
    // range.
    EXPECT_EQ(HeldCommand(t, keys, 1600, 1604), 1);
    keys.Release('B');
    EXPECT_EQ(HeldCommand(t, keys, 1400, 1414), 3);
    keys.ReleaseAll();
    EXPECT_EQ(HeldCommand(t, keys, 1400, 1414), -1);

    // Keys below 33 are never scanned, even when a file bound one.
    ASSERT_TRUE(ParseKeyFile(KeyFile({{vk::kShift, 1402}}), t));
    // Parsing replaced the earlier bindings, so Shift is the only key that could answer for this
    // range.
    keys.Press(vk::kShift);
    EXPECT_EQ(HeldCommand(t, keys, 1400, 1414), -1);
}

TEST(KeyFile, RoundTripAndWriteOnlyWhenModified) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("nibora_key_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "key.dat";

    KeyTable t;
    ASSERT_TRUE(t.Bind(10100, 'Z'));
    ASSERT_TRUE(t.Bind(12999, vk::kF1 + 7));
    ASSERT_TRUE(t.Bind(1700, 225));
    // Bind does not mark the table as modified; the caller does that. Saving an unmodified table
    // counts as success although nothing is written.
    EXPECT_TRUE(SaveKeys(path, t));
    EXPECT_FALSE(fs::exists(path));  // nothing changed by the user: no file
    t.SetModified(true);
    ASSERT_TRUE(SaveKeys(path, t));
    // A successful write clears the mark, so a further save without changes would leave the file
    // alone.
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(fs::file_size(path), kKeyFileSize);

    KeyTable read;
    ASSERT_TRUE(LoadKeys(path, read));
    EXPECT_EQ(read, t);
    EXPECT_FALSE(LoadKeys(dir / "absent.dat", read));
    // The table held three bindings from the load before. A failed load must empty it, not keep
    // the old keys.
    EXPECT_EQ(read, KeyTable{});
    fs::remove_all(dir);
}

TEST(KeyFile, MalformedFilesLeaveKeysUnbound) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::set<std::pair<int, int>> bound;  // (code, command) pairs expected
    };
    std::vector<uint8_t> badMagic = KeyFile({{'A', 1000}});
    // The rest of the file stays valid and binds 'A', so an empty result shows that the header is
    // checked before any entry is taken.
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = KeyFile({{'A', 1000}});
    badVersion[8] = 1;
    const Case cases[] = {
        {"empty", {}, false, {}},
        {"magic only", KeyFile({}, 8), false, {}},
        {"other magic", badMagic, false, {}},
        {"other version", badVersion, false, {}},
        {"header only", KeyFile({}, 9), true, {}},
        {"short: unread entries stay unbound, odd byte ignored", KeyFile({{1, 1001}, {2, 1002}, {3, 1003}}, 9 + 6 + 1),
         true, {{1, 1001}, {2, 1002}}},
        {"code 0 is no key", KeyFile({{0, 1001}, {5, 1001}}), true, {{5, 1001}}},
        {"bytes after the table ignored", KeyFile({{255, 1300}}, kKeyFileSize + 40), true, {{255, 1300}}},
        {"numbers that are no command dropped", KeyFile({{'A', 1015}, {'B', 65535}, {'C', 1309}, {'D', 1650}}), true,
         {{'D', 1650}}},
        {"a command bound twice keeps its lower key", KeyFile({{'Q', 10412}, {'E', 10412}}), true, {{'E', 10412}}},
    };
    for (const Case& c : cases) {
        KeyTable t;
        // No case expects 'X', so this binding shows that parsing clears the table first, even
        // when it then returns false.
        ASSERT_TRUE(t.Bind(1000, 'X'));
        EXPECT_EQ(ParseKeyFile(c.bytes, t), c.ok) << c.what;
        std::set<std::pair<int, int>> bound;
        for (int code = 0; code < KeyTable::kKeyCount; ++code) {
            if (t.Command(code)) bound.insert({code, t.Command(code)});
        }
        EXPECT_EQ(bound, c.bound) << c.what;
    }
}

TEST(VirtualKey, QtKeysMapToTheProgramsCodes) {
    struct Case {
        int qtKey;
        // Tells keys with the same Qt code apart: '7' is the digit key or numpad 7, and '*' is the
        // numpad's multiply key or, off the keypad, the shifted 8.
        bool keypad;
        int code;
    };
    const Case cases[] = {
        {'A', false, 'A'},           {'z', false, 'Z'},          {'7', false, '7'},
        {'7', true, vk::kNumpad0 + 7}, {'*', true, vk::kMultiply}, {'*', false, '8'},
        {'!', false, '1'},           {'_', false, vk::kOemMinus}, {' ', false, vk::kSpace},
        {0x01000000, false, vk::kEscape}, {0x01000001, false, vk::kTab}, {0x01000002, false, vk::kTab},
        {0x01000004, false, vk::kReturn}, {0x01000005, true, vk::kReturn}, {0x01000006, false, vk::kInsert},
        {0x01000007, false, vk::kDelete}, {0x01000010, true, vk::kHome}, {0x01000016, false, vk::kPrior},
        {0x01000017, false, vk::kNext},   {0x01000021, false, vk::kControl}, {0x01000030, false, vk::kF1},
        {0x01000038, false, vk::kF9},     {0x01000047, false, vk::kF1 + 23}, {0x01000048, false, 0},
        {0x01000025, false, vk::kNumLock}, {0x01001122, false, vk::kNonConvert}, {0x12345, false, 0},
        {0, false, 0},
    };
    for (const Case& c : cases) {
        // Shifted characters lead back to the key that carries them, and keys without a code give
        // 0. F1 is 0x01000030, so 0x01000047 is F24 and the next code is already unmapped.
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.keypad), c.code) << std::hex << c.qtKey;
    }
    EXPECT_EQ(VirtualKeyName(vk::kF1 + 11), "F12");
    EXPECT_EQ(VirtualKeyName('Q'), "Q");
    EXPECT_EQ(VirtualKeyName(vk::kNumpad0 + 3), "Num 3");
    // A code without a name of its own is shown in hexadecimal, so the result is not empty.
    EXPECT_EQ(VirtualKeyName(0xE9), "0xE9");
}

}  // namespace
}  // namespace nibora
