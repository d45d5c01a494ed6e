#pragma once
// Background jobs: opening and saving files and the operations over whole documents run
// as a job, a function that reports through a Progress and returns an integer result. The
// command line and the tests run a job synchronously; the UI's wait dialog runs the same
// job on a worker thread while its modal window blocks every command that could touch
// the document, so jobs take no locks.
#include <chrono>
#include <functional>
#include <thread>

#include "util/progress.h"

namespace nibora {

using Job = std::function<int(Progress&)>;

// Cosmetic pauses of the interactive jobs: they let the wait dialog be seen and show its
// last step. The command line and tests run without them.
struct JobPauses {
    bool enabled = false;
    void Sleep(int milliseconds) const {
        if (enabled && milliseconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }
};

// Runs job on the calling thread with the progress step set to 1 and the position to 0,
// as the wait dialog prepares its bar, and returns the job's result.
int RunJob(const Job& job, Progress& progress);

// Runs job on a new thread and calls done(result) on that thread when it ends. progress
// is called from the worker: an implementation that drives a widget forwards the calls to
// its own thread. The caller joins the returned thread.
std::thread StartJobThread(Job job, Progress& progress, std::function<void(int)> done);

}  // namespace nibora
