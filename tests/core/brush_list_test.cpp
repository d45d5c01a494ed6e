// The brush list, brush.dat, the brush clipboard text and the gradation list with grad.dat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "draw/brush_list.h"
#include "draw/brush_list_file.h"
#include "draw/brush_text.h"
#include "draw/default_brushes.h"
#include "draw/gradation_list.h"
#include "util/byte_io.h"

namespace nibora {
namespace {

BrushRecord Named(const char16_t* name, uint16_t size) {
    BrushRecord r = BrushRecord::Default();
    r.SetName(name);
    r.size = size;
    return r;
}

// Three brushes "a", "b", "c", "c" current.
void FillList(BrushList& l) {
    l.Assign({Named(u"a", 10), Named(u"b", 20), Named(u"c", 30)}, 2, {-1, -1, -1, -1, -1}, {});
}

TEST(BrushList, SelectionPreviousAndRegistered) {
    BrushList l;
    FillList(l);
    EXPECT_EQ(l.Current(), l.At(2));
    EXPECT_EQ(l.Previous(), l.At(2));
    EXPECT_EQ(l.Working().record.size, 30);
    l.SetRegistered(0, 0);  // "a" is the eraser brush
    l.SelectBrush(1);
    EXPECT_EQ(l.Previous(), l.At(1));
    l.SelectRegistered(0);
    EXPECT_EQ(l.Current(), l.At(0));
    EXPECT_EQ(l.Previous(), l.At(1));  // slot 0 does not become the previous brush
    l.ToggleRegistered(2);             // slot 0 is current: back to the previous one
    EXPECT_EQ(l.Current(), l.At(1));
    l.ToggleRegistered(2);
    EXPECT_EQ(l.Current(), l.At(0));
    EXPECT_FALSE(l.SelectBrush(0));  // already current

    // Registering an entry in another slot clears its first slot.
    l.SetRegistered(0, 3);
    EXPECT_EQ(l.Registered(0), nullptr);
    EXPECT_EQ(l.Registered(3), l.At(0));
    EXPECT_EQ(&l.EntryFor(3, true, false), l.At(0));
    EXPECT_EQ(&l.EntryFor(1, true, false), &l.Working());  // empty slot: the working copy
}

TEST(BrushList, DeleteRules) {
    BrushList l;
    FillList(l);
    l.SetRegistered(2, 1);
    l.DeleteBrush(2);  // the current last entry: the one before it is selected
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Current(), l.At(1));
    EXPECT_EQ(l.Registered(1), nullptr);
    l.DeleteBrush(0);
    l.DeleteBrush(0);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Current(), nullptr);
    EXPECT_EQ(l.Previous(), nullptr);
    EXPECT_TRUE(l.AddBrush());
    EXPECT_EQ(l.Current()->record.Name(), u"New");
}

TEST(BrushList, WorkingCopyAndSaveModes) {
    BrushList l;
    FillList(l);
    BrushRecord r = l.Working().record;
    r.saveMode = 1;  // manual: the entry keeps its record until stored
    r.size = 77;
    l.EditWorking(r);
    EXPECT_EQ(l.Current()->record.size, 30);
    EXPECT_TRUE(l.StoreWorking());
    EXPECT_EQ(l.Current()->record.size, 77);
    r.saveMode = 0;  // linked: at once
    r.size = 88;
    l.EditWorking(r);
    EXPECT_EQ(l.Current()->record.size, 88);
}

TEST(BrushList, PresetsFromText) {
    BrushList l;
    FillList(l);
    l.AddPresets("0/300/300/12.34", true);
    l.AddPresets("0/256/17", false);
    const std::vector<uint32_t> want = {MakeSizePreset(5), MakeSizePreset(123), MakeSizePreset(3000),
                                        MakeDensityPreset(1), MakeDensityPreset(17), MakeDensityPreset(255)};
    EXPECT_EQ(l.Presets(), want);
    EXPECT_TRUE(l.ApplyPreset(2));  // 300 px on a brush whose slider ends at 100 px
    EXPECT_EQ(l.Working().record.size, 3000);
    EXPECT_EQ(l.Working().record.sizeMax, 3000);
    BrushRecord fixed = l.Working().record;
    fixed.saveMode = 2;
    l.EditWorking(fixed);
    EXPECT_FALSE(l.ApplyPreset(4));
    EXPECT_EQ(l.Working().record.density, 255);
}

TEST(BrushListFile, RoundTrip) {
    BrushList l;
    FillList(l);
    l.SetRegistered(0, 0);
    l.SetRegistered(1, 4);
    l.AddPresets("1/2.5", true);
    l.listScroll = 9;
    const std::vector<uint8_t> bytes = SerializeBrushList(l);
    EXPECT_EQ(bytes.size(), 7u + 5 + 8 + 3 * 207 + 5 + 11 + 5 + 2 + 2 * 4 + 1);
    BrushList m;
    ASSERT_EQ(ParseBrushList(bytes, m), ListFileResult::Ok);
    EXPECT_EQ(SerializeBrushList(m), bytes);
    EXPECT_EQ(m.IndexOf(m.Current()), 2);
    EXPECT_EQ(m.IndexOf(m.Registered(4)), 1);
    EXPECT_EQ(m.listScroll, 9);

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "nibora_brush_test.dat";
    ASSERT_TRUE(WriteBrushList(path, l));
    BrushList n;
    EXPECT_EQ(ReadBrushList(path, n), ListFileResult::Ok);
    EXPECT_EQ(n.Count(), 3);
    std::filesystem::remove(path);
    EXPECT_EQ(ReadBrushList(path, n), ListFileResult::Missing);
}

// The built-in brushes come with a first start only: a list the user emptied stays empty.
TEST(BrushListFile, DefaultBrushesOnlyWithoutAFile) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("nibora_brush_first_" + std::to_string(::getpid()) + ".dat");
    std::filesystem::remove(path);
    BrushList first;
    EXPECT_EQ(LoadBrushListOrDefaults(path, first), ListFileResult::Missing);
    EXPECT_EQ(first.Count(), 5);
    ASSERT_TRUE(WriteBrushList(path, BrushList()));
    BrushList emptied;
    EXPECT_EQ(LoadBrushListOrDefaults(path, emptied), ListFileResult::Ok);
    EXPECT_EQ(emptied.Count(), 0);
    EXPECT_EQ(emptied.Current(), nullptr);
    std::filesystem::remove(path);
}

// A file with one entries block of the given record size.
std::vector<uint8_t> EntriesFile(int count, int recordSize, uint8_t fill, uint8_t version = 0) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.Bytes("NBR2BR", 6);
    w.U8(version);
    w.U8(7);  // an unknown block is skipped by its length
    w.U32LE(3);
    w.Bytes("xyz", 3);
    w.U8(0);
    w.U32LE(static_cast<uint32_t>(count * recordSize + 8));
    w.U16LE(static_cast<uint16_t>(count));
    w.U16LE(static_cast<uint16_t>(recordSize));
    w.U16LE(0);
    w.U16LE(0);
    for (int i = 0; i < count; ++i) {
        uint8_t* rec = w.Extend(recordSize);
        std::memset(rec, fill, recordSize);
        if (recordSize >= 2) StoreU16LE(rec, static_cast<uint16_t>(u'A' + i % 26));
    }
    w.U8(255);
    return out;
}

TEST(BrushListFile, ReaderRules) {
    BrushList l;
    // Longer records: the first 207 bytes count, the rest is skipped.
    ASSERT_EQ(ParseBrushList(EntriesFile(2, 300, 0x11), l), ListFileResult::Ok);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.At(1)->record.name[0], u'B');
    EXPECT_EQ(l.At(1)->record.flags, 0x11);
    // Shorter records: the missing bytes are 0.
    ASSERT_EQ(ParseBrushList(EntriesFile(1, 180, 0x22), l), ListFileResult::Ok);
    EXPECT_EQ(l.At(0)->record.size, 0x2222);
    EXPECT_EQ(l.At(0)->record.sizeMax, 0);
    EXPECT_EQ(l.At(0)->record.flags, 0);
    // At most 200 entries are kept.
    ASSERT_EQ(ParseBrushList(EntriesFile(230, 207, 0), l), ListFileResult::Ok);
    EXPECT_EQ(l.Count(), 200);
    // Another version or magic: nothing changes.
    EXPECT_EQ(ParseBrushList(EntriesFile(1, 207, 0, 1), l), ListFileResult::BadFormat);
    std::vector<uint8_t> bad = EntriesFile(1, 207, 0);
    bad[0] = 'X';
    EXPECT_EQ(ParseBrushList(bad, l), ListFileResult::BadFormat);
    EXPECT_EQ(l.Count(), 200);
    // Cut short anywhere: never reads past the end, keeps what was complete.
    const std::vector<uint8_t> whole = EntriesFile(3, 207, 5);
    for (size_t n = 0; n < whole.size(); n += 13) {
        BrushList m;
        ParseBrushList(std::span(whole.data(), n), m);
        EXPECT_LE(m.Count(), 3);
    }
}

TEST(BrushText, EncodeAndDecode) {
    BrushRecord r = BrushRecord::Default();
    r.SetName(u"ペン1");
    r.SetTipName("tip.png");
    r.SetTextureName("");
    r.size = 0x1234;
    r.densityGamma = 0xabcd;
    r.flags = 7;
    const std::string text = EncodeBrushText(r);
    EXPECT_EQ(text.substr(0, 30), "NBRW2BR;30da30f30031;tip.png;;");
    EXPECT_EQ(text.substr(text.size() - 3), "07;");
    const auto back = DecodeBrushText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, r);

    const auto empty = DecodeBrushText("NBRW2BR;");
    ASSERT_TRUE(empty.has_value());
    BrushRecord want = BrushRecord::Default();
    want.name.fill(0);
    EXPECT_EQ(*empty, want);

    // Short fields end early, foreign digits count 0, trailing fields keep the defaults.
    const auto partial = DecodeBrushText("NBRW2BR;0041;;?;1F;12;");
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->Name(), u"A");
    EXPECT_EQ(partial->size, 0x10);
    EXPECT_EQ(partial->sizeMax, 0x12);
    EXPECT_EQ(partial->minDensity, 1000);
    EXPECT_EQ(partial->flags, 1);
    // Names of 63 characters or more are not taken.
    const auto longName = DecodeBrushText("NBRW2BR;;" + std::string(63, 'x') + ";abc;");
    ASSERT_TRUE(longName.has_value());
    EXPECT_EQ(longName->TipName(), "");
    EXPECT_EQ(longName->TextureName(), "abc");

    EXPECT_FALSE(DecodeBrushText("NBRW2BR").has_value());
    EXPECT_FALSE(DecodeBrushText("nbrw2br;0041;").has_value());

    BrushList l;
    EXPECT_FALSE(l.PasteBrushText("hello"));
    EXPECT_TRUE(l.PasteBrushText(text));
    EXPECT_EQ(l.Current()->record.size, 0x1234);
    EXPECT_EQ(l.CopyBrushText(0), text);
}

TEST(GradationList, FileRoundTripAndReaderRules) {
    GradationList g;
    Gradation three;
    three.count = 3;
    three.points = {GradPoint{0, 9}, GradPoint{500, 200}, GradPoint{1024, 10}};
    g.SetCurrent(three);
    g.AppendCurrent();
    g.current = Gradation{};
    g.AppendCurrent();
    const std::vector<uint8_t> bytes = g.Serialize();
    EXPECT_EQ(bytes.size(), 9u + (2 + 6) + (2 + 9) + (2 + 6));
    GradationList h;
    ASSERT_TRUE(h.Parse(bytes));
    ASSERT_EQ(h.Saved().size(), 2u);
    EXPECT_EQ(h.Saved()[0], three);
    EXPECT_FALSE(h.modified);

    // A length over 30 is skipped and gives the default; so does a ramp that is no ramp.
    std::vector<uint8_t> odd;
    ByteWriter w(odd);
    w.Bytes("NBR2GR", 6);
    w.U8(0);
    w.U16LE(3);
    w.U16LE(33);
    w.Zeros(33);
    w.U16LE(6);
    w.U16LE(0);
    w.U8(1);
    w.U16LE(0);  // second point not at 1024
    w.U8(2);
    w.U16LE(6);
    w.U16LE(0);
    w.U8(40);
    w.U16LE(1024);
    w.U8(50);
    ASSERT_TRUE(h.Parse(odd));
    EXPECT_EQ(h.current, Gradation{});
    ASSERT_EQ(h.Saved().size(), 2u);
    EXPECT_EQ(h.Saved()[0], Gradation{});
    EXPECT_EQ(h.Saved()[1].points[0].value, 40);
    odd[6] = 1;  // another version: ignored
    EXPECT_FALSE(h.Parse(odd));

    GradationList full;
    for (int i = 0; i < 105; ++i) full.AppendCurrent();
    EXPECT_EQ(full.Saved().size(), 100u);
}

}  // namespace
}  // namespace nibora
