#pragma once
// The animation test player without its window: the frames it plays, the range chosen
// around the current layer, the planes and the picture it shows (white paper, black
// lines), and the timing of the frame switches.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "anim/frame_sequence.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"

namespace nibora {

struct Document;

inline constexpr int kPlayerMinWidth = 150;
inline constexpr int kPlayerMinHeight = 30;

enum class PlayRange : int {
    All = 0,
    FirstToCurrent = 1,
    CurrentToLast = 2,
    Around1s = 3,
    Around2s = 4,
    Around3s = 5,
};

// The player's options (TestOpt): fps in bits 0-7, the range in bits 8-15, half-size
// display bit 16, wait before looping bit 17.
struct PlayerOptions {
    int fps = 10;  // 1..30
    PlayRange range = PlayRange::All;
    bool halfSize = false;
    bool waitBeforeLoop = false;

    static PlayerOptions FromBits(uint32_t bits);
    uint32_t ToBits() const;
};

// First and last frame (indices into the frame sequence) the player loops over; both -1
// without frames.
struct FrameRange {
    int first = -1;
    int last = -1;
};
FrameRange ChoosePlayRange(const LayerList& layers, const std::vector<AnimFrame>& frames, const Layer* current,
                           PlayRange range, int fps);

class AnimPlayer {
public:
    // Allocates the window image and the planes for the document's canvas; false when
    // memory runs out. The document must not change while the player lives.
    bool Open(const Document& doc);
    // Starts playing from the range's first frame with these options: the picture is
    // white, then the first frame is rendered.
    void Restart(const PlayerOptions& options);

    bool HasFrames() const { return range_.first >= 0; }
    bool AtLast() const { return shown_ == range_.last; }
    int ShownIndex() const { return shown_; }
    // Ticks the shown frame stays (1 without frames).
    int ShownTicks() const { return HasFrames() ? frames_[shown_].Ticks() : 1; }
    // The next frame of the range, back to the first after the last.
    void Advance();

    int DisplayWidth() const { return displayW_; }
    int DisplayHeight() const { return displayH_; }
    int ClientWidth() const { return std::max(displayW_, kPlayerMinWidth); }
    int ClientHeight() const { return std::max(displayH_, kPlayerMinHeight); }
    // The picture, shared with the thread that renders: hold the lock while reading it.
    const RgbImage& Image() const { return image_; }
    std::mutex& ImageLock() { return imageLock_; }
    const std::vector<AnimFrame>& Frames() const { return frames_; }
    FrameRange Range() const { return range_; }

private:
    void Show(int index, bool rebuildCommon);

    const Document* doc_ = nullptr;
    std::vector<AnimFrame> frames_;
    FrameRange range_;
    int shown_ = -1;
    bool halfSize_ = false;
    int displayW_ = 0, displayH_ = 0;
    GreyImage common_, plane_;
    RgbImage image_;
    std::mutex imageLock_;
};

// When the frame switches happen. Each switch is due tick x ticks after the previous one
// was due (plus the pause before looping), counted from the clock, not from the polls, so
// a long animation does not drift; after a stall longer than a tick the count restarts
// from the late switch rather than catching up in a burst.
class PlaybackSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLoopPause{500};

    PlaybackSchedule(int fps, Clock::time_point start);
    std::chrono::milliseconds Tick() const { return tick_; }
    Clock::time_point Due(int ticks, bool pauseFirst) const;
    // The switch due at `due` happened at `now`.
    void Switched(Clock::time_point due, Clock::time_point now);

private:
    std::chrono::milliseconds tick_;
    Clock::time_point t0_;
};

}  // namespace nibora
