#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace nibora {

namespace {

constexpr size_t kBufferSize = 1 << 16;

// The file that is really replaced: a symbolic link is followed so that saving through it
// updates the file it points to instead of replacing the link.
std::filesystem::path ResolveTarget(const std::filesystem::path& target) {
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) return resolved;
    }
    return target;
}

// ".<name>.<8 hex digits>.tmp" beside the target.
std::filesystem::path TempName(const std::filesystem::path& folder, const std::string& base) {
    static thread_local std::random_device rd;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
    return folder / ("." + base + suffix);
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: the rename is already done
        ::close(fd);
    }
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(ResolveTarget(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
    if (fd_ >= 0) return true;
    const auto folder = target_.parent_path();
    const std::string base = target_.filename().string();
    // The new file gets the permissions of the old one; a new target gets the usual
    // 0666 less the umask (applied by open).
    mode_t mode = 0666;
    struct stat st {};
    const bool hadTarget = ::stat(target_.c_str(), &st) == 0;
    if (hadTarget) mode = st.st_mode & 07777;
    // A file the user may not write stays as it is, although the folder would allow
    // replacing it.
    if (hadTarget && ::access(target_.c_str(), W_OK) != 0) {
        failed_ = true;
        return false;
    }
    auto opened = [&](int fd, std::filesystem::path path) {
        if (hadTarget) ::fchmod(fd, mode);  // the umask must not narrow an old file's mode
        fd_ = fd;
        tempPath_ = std::move(path);
        failed_ = false;
        written_ = 0;
        buffer_.clear();
        buffer_.reserve(kBufferSize);
        return true;
    };
    // An unnamed file where the file system has them: a save that fails or is killed
    // while writing leaves nothing behind. Naming it later goes through /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) return opened(fd, std::filesystem::path());
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = TempName(folder, base);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return opened(fd, std::move(candidate));
        if (errno != EEXIST) break;
    }
    failed_ = true;
    return false;
}

bool AtomicFile::NameUnnamed() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    const auto folder = target_.parent_path();
    const std::string base = target_.filename().string();
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = TempName(folder, base);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempPath_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

bool AtomicFile::WriteAll(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    return true;
}

bool AtomicFile::Flush() {
    if (failed_ || fd_ < 0) return false;
    if (!buffer_.empty()) {
        if (!WriteAll(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }
    return !failed_;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (failed_ || fd_ < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.insert(buffer_.end(), p, p + size);
        return true;
    }
    if (!Flush()) return false;
    if (size >= kBufferSize) {
        if (!WriteAll(p, size)) failed_ = true;
        return !failed_;
    }
    buffer_.insert(buffer_.end(), p, p + size);
    return true;
}

bool AtomicFile::Patch(uint64_t offset, const void* data, size_t size) {
    if (offset + size > Size()) failed_ = true;
    if (!Flush()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool AtomicFile::Truncate(uint64_t size) {
    if (size > Size()) failed_ = true;
    if (!Flush()) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    written_ = size;
    return true;
}

bool AtomicFile::Commit() {
    bool ok = Flush();
    if (ok && ::fsync(fd_) != 0) ok = false;
    // An unnamed file gets its temporary name only now, complete and on disk; the rename
    // below then replaces the target in one step.
    if (ok && tempPath_.empty() && !NameUnnamed()) ok = false;
    if (fd_ >= 0 && ::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && ::rename(tempPath_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) {
        failed_ = true;
        Discard();
        return false;
    }
    tempPath_.clear();
    SyncFolder(target_.parent_path());
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    buffer_.clear();
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    AtomicFile file(path);
    return file.Open() && file.Write(bytes) && file.Commit();
}

}  // namespace nibora
