// Autosave: when it is due, that the snapshot written aside reads back as the document,
// and that a later start takes over what a run that ended without closing left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "app/autosave.h"
#include "app/paths.h"
#include "format/nbd_format.h"
#include "image/layer.h"
#include "same_layers.h"
#include "scratch_dir.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;
using Clock = AutosaveClock::Clock;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(AutosaveClockTest, DueAfterTheIntervalOnlyWhenTheDocumentChangedSinceTheLastWrite) {
    const Clock::time_point t0{};
    UndoHistory h;
    AutosaveClock clock(3, t0);
    EXPECT_FALSE(clock.Due(h, t0 + minutes(10))) << "unmodified";
    h.modified = 1;
    h.added = 1;
    EXPECT_FALSE(clock.Due(h, t0 + minutes(3) - seconds(1)));
    EXPECT_TRUE(clock.Due(h, t0 + minutes(3)));
    clock.Written(MarkOf(h), t0 + minutes(3));
    EXPECT_FALSE(clock.Due(h, t0 + minutes(30))) << "nothing changed since the write";
    h.added = 2;
    EXPECT_FALSE(clock.Due(h, t0 + minutes(5)));
    EXPECT_TRUE(clock.Due(h, t0 + minutes(6)));
    clock.SetMinutes(0);
    EXPECT_FALSE(clock.Due(h, t0 + minutes(60))) << "0 turns it off";
}

class AutosaveTest : public ScratchDirTest {
protected:
    void Touch(const fs::path& path, const std::string& bytes, int age) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        fs::last_write_time(path, fs::file_time_type::clock::now() - seconds(age));
    }
    std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(AutosaveTest, SnapshotReadsBackAsTheDocument) {
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 300, 200, 600, true));
    Layer* a = s.doc.currentLayer;
    for (int x = 0; x < 250; ++x) a->image.SetPixelRaw(x, 70 + x / 5, 255 - x);
    a->SetName(u"ink");
    a->flags |= kLayerMaskLayer;
    Layer* b = s.doc.layers.CreateLayer(300, 200);
    for (int y = 0; y < 90; ++y) b->image.SetPixelRaw(y, y, 200);
    b->image.MoveOrigin(-37, -100, true);  // off the tile grid, above and left of the canvas
    s.doc.currentIndex = 0;
    s.doc.currentLayer = b;

    auto snapshot = SnapshotDocument(s.doc, s.canvasImage);
    ASSERT_TRUE(snapshot);
    a->image.SetPixelRaw(5, 5, 255);  // the session goes on; the snapshot does not follow
    const fs::path file = dir_ / kAutosaveName;
    ASSERT_TRUE(WriteSnapshot(*snapshot, file));

    CanvasState back;
    NullProgress p;
    ASSERT_EQ(ReadDocument(back.doc, file, p), ReadResult::Ok);
    EXPECT_EQ(back.doc.width, 300);
    EXPECT_EQ(back.doc.dpi, 600);
    EXPECT_EQ(back.doc.currentIndex, 0);
    ExpectSameLayers(snapshot->doc, back.doc);
    EXPECT_EQ(back.doc.layers.Bottom()->image.GetPixel(5, 5), 0);
    EXPECT_EQ(back.doc.layers.Bottom()->flags, a->flags);
}

TEST_F(AutosaveTest, FirstProcessTakesOverTheNewestLeftoverDrawing) {
    const fs::path root = dir_;
    Touch(root / "~nibora2_3" / kAutosaveName, "older", 600);
    Touch(root / "~nibora2_3" / "undo1.tmp", "undo", 600);
    Touch(root / "~nibora2_7" / kRecoveredName, "newest", 60);
    Touch(root / "~nibora2_8" / kAutosaveName, "old", 900);
    fs::create_directories(root / "~nibora2_9");  // nothing to recover: left alone
    Touch(root / "~nibora2_x" / kAutosaveName, "not ours by name", 1);

    TempDirChoice first = ChooseTempDir(root);
    ASSERT_TRUE(first.ready && first.firstProcess);
    EXPECT_EQ(first.dir, root / "~nibora2");
    EXPECT_EQ(first.recovery, first.dir / kRecoveredName);
    EXPECT_EQ(Read(first.recovery), "newest");
    EXPECT_FALSE(fs::exists(root / "~nibora2_3"));
    EXPECT_FALSE(fs::exists(root / "~nibora2_7"));
    EXPECT_FALSE(fs::exists(root / "~nibora2_8"));
    EXPECT_TRUE(fs::exists(root / "~nibora2_9"));
    EXPECT_TRUE(fs::exists(root / "~nibora2_x" / kAutosaveName));

    // While the first runs, a second process takes nothing, not even the first's autosave.
    Touch(first.dir / kAutosaveName, "running", 0);
    TempDirChoice second = ChooseTempDir(root);
    EXPECT_FALSE(second.firstProcess);
    EXPECT_TRUE(second.recovery.empty());
    EXPECT_EQ(Read(first.dir / kAutosaveName), "running");
    second.marker.Release();
    RemoveTempDir(second.dir);

    // The first ends without closing: the next start reuses its directory and recovers
    // its newest drawing (the autosave, newer than the drawing it had recovered).
    first.marker.Release();
    TempDirChoice next = ChooseTempDir(root);
    ASSERT_TRUE(next.firstProcess);
    EXPECT_EQ(next.dir, root / "~nibora2");
    EXPECT_EQ(Read(next.recovery), "running");
    EXPECT_FALSE(fs::exists(next.dir / kAutosaveName));
}

}  // namespace
}  // namespace nibora
