/*
 * Reads regular files into memory along one path: open and check the file, take its size from the
 * descriptor, then read until the buffer is full or the file ends. Fewer bytes than expected count
 * as success, and the two vector readers trim the buffer to what arrived.
 */
#include "util/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace nibora {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until size bytes arrived or the file ended; returns the count or -1.
ssize_t ReadFully(int fd, uint8_t* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so the same read is tried
            // again.
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Opens a regular file for reading (a FIFO or device would block or never end).
int OpenRegular(const std::filesystem::path& path, uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    // Checking the open descriptor rather than the path means the file tested is the file read. It
    // has no owner yet, so the failure branch closes it here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

}  // namespace

FileReadResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                             uint64_t maxSize) {
    out.clear();
    uint64_t size = 0;
    Fd fd(OpenRegular(path, &size));
    if (fd.get() < 0) return FileReadResult::CannotOpen;
    // The upper half of size_t is excluded because ReadFully returns its count as ssize_t, where
    // -1 means failure.
    if (size > maxSize || size > SIZE_MAX / 2) return FileReadResult::TooLarge;
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return FileReadResult::TooLarge;
    }
    const ssize_t got = ReadFully(fd.get(), out.data(), out.size());
    if (got < 0) {
        out.clear();
        return FileReadResult::ReadError;
    }
    // The file may have shrunk since fstat; keep what is there.
    out.resize(static_cast<size_t>(got));
    return FileReadResult::Ok;
}

bool ReadFilePrefix(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    uint64_t size = 0;
    Fd fd(OpenRegular(path, &size));
    if (fd.get() < 0) return false;
    // A 100-byte file asked for 4096 bytes allocates 100.
    const uint64_t want = std::min(size, maxBytes);
    if (want > SIZE_MAX / 2) return false;
    try {
        out.resize(static_cast<size_t>(want));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const ssize_t n = ReadFully(fd.get(), out.data(), out.size());
    if (n < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    return true;
}

bool ReadFileHead(const std::filesystem::path& path, uint8_t* out, size_t size, size_t& got) {
    got = 0;
    // No size is needed: the caller's buffer sets the limit, and got stays 0 on failure.
    Fd fd(OpenRegular(path, nullptr));
    if (fd.get() < 0) return false;
    const ssize_t n = ReadFully(fd.get(), out, size);
    if (n < 0) return false;
    got = static_cast<size_t>(n);
    return true;
}

}  // namespace nibora
