/*
 * Runs the player on a thread of its own until a nonzero stop code appears. The code and the loop
 * pause are atomics shared with the controlling thread. The thread stays joinable after its loop
 * has ended, until Join is called.
 */
#include "anim/playback_thread.h"

namespace nibora {

PlaybackThread::~PlaybackThread() {
    // Keeps a code that was already requested instead of replacing it with 1.
    if (stopCode_.load() == 0) RequestStop(1);
    Join();
}

void PlaybackThread::Start(AnimPlayer& player, int fps, std::function<void()> frameShown,
                           std::function<void(int)> stopped) {
    // A running thread ends only on a stop code, so RequestStop has to come before a second Start,
    // or this waits forever.
    Join();
    stopCode_.store(0);
    // The player is captured by reference and must outlive the thread.
    thread_ = std::thread([this, &player, fps, shown = std::move(frameShown), end = std::move(stopped)] {
        Run(player, fps, shown, end);
    });
}

void PlaybackThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void PlaybackThread::Run(AnimPlayer& player, int fps, const std::function<void()>& frameShown,
                         const std::function<void(int)>& stopped) {
    using Clock = PlaybackSchedule::Clock;
    PlaybackSchedule schedule(fps, Clock::now());
    for (;;) {
        if (const int code = stopCode_.load()) {
            // Runs on the playback thread, so the callback must not call Join itself.
            if (stopped) stopped(code);
            return;
        }
        const Clock::time_point now = Clock::now();
        const bool hasFrames = player.HasFrames();
        const Clock::time_point due =
            schedule.Due(player.ShownTicks(), hasFrames && player.AtLast() && waitBeforeLoop_.load());
        if (!hasFrames || now <= due) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        player.Advance();
        // Uses the due time taken before Advance, since ShownTicks now belongs to the new frame.
        schedule.Switched(due, now);
        if (frameShown) frameShown();
    }
}

}  // namespace nibora
