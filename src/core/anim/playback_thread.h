#pragma once
// The test player's playback thread: it polls the clock every millisecond, switches the
// player to the next frame when the schedule says so and tells the window to repaint. The
// window stops it with a code (1 close, 2 restart); the thread hands the code back through
// `stopped` after its last look at the player, so the window may then go.
#include <atomic>
#include <functional>
#include <thread>

#include "anim/player.h"

namespace nibora {

class PlaybackThread {
public:
    PlaybackThread() = default;
    PlaybackThread(const PlaybackThread&) = delete;
    PlaybackThread& operator=(const PlaybackThread&) = delete;
    ~PlaybackThread();  // stops and joins

    // frameShown runs on the thread after each switch; stopped(code) once at the end.
    void Start(AnimPlayer& player, int fps, std::function<void()> frameShown, std::function<void(int)> stopped);
    void RequestStop(int code) { stopCode_.store(code); }
    void Join();
    bool Running() const { return thread_.joinable(); }
    // Pause before looping back to the first frame; may change while playing.
    void SetWaitBeforeLoop(bool on) { waitBeforeLoop_.store(on); }

private:
    void Run(AnimPlayer& player, int fps, const std::function<void()>& frameShown,
             const std::function<void(int)>& stopped);

    std::thread thread_;
    std::atomic<int> stopCode_{0};
    std::atomic<bool> waitBeforeLoop_{false};
};

}  // namespace nibora
