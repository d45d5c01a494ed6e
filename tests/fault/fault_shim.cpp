/*
 * Replaces six system calls for the whole program and makes one chosen call fail. Each replacement
 * asks Injected, which numbers the calls of all six in one shared sequence while armed, and
 * otherwise forwards to the real function. A test first runs with Arm(0) to learn the count from
 * Disarm, then arms each number in turn.
 */
#include "fault_shim.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>

namespace nibora::fault {
namespace {

std::atomic<bool> armed{false};
std::atomic<int> calls{0};
std::atomic<int> failAt{0};

// True when this call is the one to fail.
bool Injected() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    const int n = calls.fetch_add(1) + 1;
    // The exact match fails one call per Arm, so cleanup calls after it work; 0 never matches
    // because n starts at 1.
    if (n != failAt.load()) return false;
    errno = EIO;
    return true;
}

template <class F>
F Real(const char* name) {
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself forever.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void Arm(int at) {
    calls = 0;
    failAt = at;
    // Set last, so no call is counted against the old number.
    armed = true;
}

int Disarm() {
    armed = false;
    return calls.load();
}

}  // namespace nibora::fault

using nibora::fault::Injected;
using nibora::fault::Real;

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return Injected() ? -1 : real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Injected() ? -1 : real(fd, data, size, offset);
}

int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Injected() ? -1 : real(fd);
}

// A failed close still closes the descriptor, as on Linux.
int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    const bool fail = Injected();
    const int r = real(fd);
    if (fail) {
        // Set again because the real close may have changed errno.
        errno = EIO;
        return -1;
    }
    return r;
}

int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Injected() ? -1 : real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Injected() ? -1 : real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
