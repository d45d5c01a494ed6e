/*
 * Runs a job on the calling thread or on a new one, with progress reset beforehand; the thread
 * keeps only a reference, so progress must outlive it.
 */
#include "app/job.h"

#include <utility>

namespace nibora {

int RunJob(const Job& job, Progress& progress) {
    progress.SetStep(1);
    progress.SetPosition(0);
    return job(progress);
}

std::thread StartJobThread(Job job, Progress& progress, std::function<void(int)> done) {
    progress.SetStep(1);
    progress.SetPosition(0);
    return std::thread([job = std::move(job), &progress, done = std::move(done)] {
        const int result = job(progress);
        if (done) done(result);
    });
}

}  // namespace nibora
