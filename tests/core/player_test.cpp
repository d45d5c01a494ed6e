// The animation test player without its window: the range it plays, the picture it shows
// and when it switches frames.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "anim/playback_thread.h"
#include "anim/player.h"
#include "anim_stack.h"

namespace nibora {
namespace {

TEST(PlayerOptions, BitsOutOfRangeAreClampedAndTheRestRoundTrips) {
    const PlayerOptions a = PlayerOptions::FromBits(0);
    EXPECT_EQ(a.fps, 1);
    const PlayerOptions b = PlayerOptions::FromBits(0x3093Fu);  // fps 63, range 9, both switches
    EXPECT_EQ(b.fps, 30);
    EXPECT_EQ(b.range, PlayRange::Around3s);
    EXPECT_TRUE(b.halfSize && b.waitBeforeLoop);
    const PlayerOptions c = PlayerOptions::FromBits(0x1040Cu);
    EXPECT_EQ(c.ToBits(), 0x1040Cu);
}

TEST(PlayRange, RangesAroundTheCurrentLayer) {
    // 30 normal layers (frames 0..29), with a sub layer at the bottom of frame 20.
    std::string kinds(30, 'N');
    kinds.insert(20, "S");  // position 20 is the sub layer; frame 20 is position 21
    const struct {
        int current;  // position from the bottom
        PlayRange range;
        int fps;
        int first, last;
    } cases[] = {
        {5, PlayRange::All, 10, 0, 29},
        {5, PlayRange::FirstToCurrent, 10, 0, 5},
        {5, PlayRange::CurrentToLast, 10, 5, 29},
        {20, PlayRange::FirstToCurrent, 10, 0, 20},  // a sub layer: its frame counts
        {15, PlayRange::Around1s, 10, 5, 25},        // ten frames each way: 21 in all
        {15, PlayRange::Around1s, 5, 10, 20},
        {3, PlayRange::Around1s, 10, 0, 13},         // the walk down runs out: the first frame
        {26, PlayRange::Around2s, 10, 5, 29},
    };
    for (const auto& c : cases) {
        Document doc;
        const std::vector<Layer*> layers = BuildStack(doc, kinds, 4, 4, c.current);
        const std::vector<AnimFrame> frames = FrameSequence(doc.layers);
        ASSERT_EQ(frames.size(), 30u);
        const FrameRange r = ChoosePlayRange(doc.layers, frames, doc.currentLayer, c.range, c.fps);
        EXPECT_EQ(r.first, c.first) << c.current << " range " << static_cast<int>(c.range);
        EXPECT_EQ(r.last, c.last) << c.current << " range " << static_cast<int>(c.range);
    }
}

TEST(PlayRange, FrameCountsDecideHowFarASecondReaches) {
    Document doc;
    const std::vector<Layer*> l = BuildStack(doc, "NNNNN", 4, 4, 2);
    l[1]->frameTicks = 10;  // one second at 10 fps on its own
    l[3]->frameTicks = 4;
    const FrameRange r = ChoosePlayRange(doc.layers, FrameSequence(doc.layers), doc.currentLayer,
                                         PlayRange::Around1s, 10);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 4);  // 4 + 1 ticks do not reach 10: the walk runs out, the last frame stays
}

TEST(AnimPlayer, ShowsFramesAsGreyOnWhiteAndLoops) {
    Document doc;
    const std::vector<Layer*> l = BuildStack(doc, "CNSNN", 5, 3, 0);
    l[0]->image.SetPixelRaw(0, 0, 40);
    l[1]->image.SetPixelRaw(1, 0, 255);
    l[2]->image.SetPixelRaw(2, 0, 100);
    l[3]->image.SetPixelRaw(4, 2, 60);
    AnimPlayer player;
    ASSERT_TRUE(player.Open(doc));
    player.Restart(PlayerOptions{});
    EXPECT_EQ(player.ClientWidth(), kPlayerMinWidth);
    EXPECT_EQ(player.ClientHeight(), kPlayerMinHeight);
    auto grey = [&](int x, int y) { return static_cast<int>(255 - (player.Image().GetPixel(x, y) & 0xFF)); };
    EXPECT_EQ(player.ShownIndex(), 0);
    EXPECT_EQ(grey(0, 0), 40);
    EXPECT_EQ(grey(1, 0), 255);
    EXPECT_EQ(grey(2, 0), 0);
    player.Advance();
    EXPECT_EQ(grey(1, 0), 0);
    EXPECT_EQ(grey(2, 0), 100);
    EXPECT_EQ(grey(4, 2), 60);
    EXPECT_EQ(grey(0, 0), 40);  // the common layer stays under every frame
    player.Advance();
    EXPECT_TRUE(player.AtLast());
    player.Advance();
    EXPECT_EQ(player.ShownIndex(), 0);
    EXPECT_EQ(grey(1, 0), 255);

    // Half size: each 2 x 2 block averaged, odd sides rounded up.
    PlayerOptions half;
    half.halfSize = true;
    player.Restart(half);
    EXPECT_EQ(player.DisplayWidth(), 3);
    EXPECT_EQ(player.DisplayHeight(), 2);
    EXPECT_EQ(grey(0, 0), (40 + 255) / 4);
    EXPECT_EQ(grey(3, 0), 0);  // beyond the display: white
}

TEST(AnimPlayer, AStackWithoutNormalFramesShowsWhite) {
    Document doc;
    const std::vector<Layer*> l = BuildStack(doc, "CSH", 200, 10);
    l[0]->image.SetPixelRaw(0, 0, 255);
    AnimPlayer player;
    ASSERT_TRUE(player.Open(doc));
    player.Restart(PlayerOptions{});
    EXPECT_FALSE(player.HasFrames());
    EXPECT_EQ(player.ShownTicks(), 1);
    EXPECT_EQ(player.ClientWidth(), 200);
    EXPECT_EQ(player.Image().GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    player.Advance();  // nothing to advance to
    EXPECT_EQ(player.ShownIndex(), -1);
}

TEST(PlaybackSchedule, SwitchesFollowTheClockWithoutDrift) {
    using namespace std::chrono;
    const PlaybackSchedule::Clock::time_point start{};
    PlaybackSchedule s(10, start);
    EXPECT_EQ(s.Due(3, false) - start, milliseconds(300));
    EXPECT_EQ(s.Due(1, true) - start, milliseconds(600));
    // Polls that notice each switch a little late do not add up.
    PlaybackSchedule::Clock::time_point due{};
    for (int i = 0; i < 1000; ++i) {
        due = s.Due(1, false);
        s.Switched(due, due + milliseconds(1) + microseconds(i % 700));
    }
    EXPECT_EQ(s.Due(0, false) - start, milliseconds(100 * 1000));
    // At 30 fps a tick is 33 ms.
    EXPECT_EQ(PlaybackSchedule(30, start).Tick(), milliseconds(33));
    // After a stall the count restarts from the late switch.
    const auto late = s.Due(1, false) + milliseconds(250);
    s.Switched(s.Due(1, false), late);
    EXPECT_EQ(s.Due(1, false), late + milliseconds(100));
}

TEST(PlaybackThread, PlaysAndHandsBackTheStopCode) {
    Document doc;
    BuildStack(doc, "NN", 4, 4);
    AnimPlayer player;
    ASSERT_TRUE(player.Open(doc));
    player.Restart(PlayerOptions{});
    std::mutex m;
    std::condition_variable cv;
    int shown = 0, stopped = 0;
    PlaybackThread thread;
    thread.Start(
        player, 30,
        [&] {
            std::lock_guard lock(m);
            ++shown;
            cv.notify_all();
        },
        [&](int code) {
            std::lock_guard lock(m);
            stopped = code;
            cv.notify_all();
        });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return shown >= 2; }));
    }
    thread.RequestStop(2);
    thread.Join();
    EXPECT_EQ(stopped, 2);
}

}  // namespace
}  // namespace nibora
