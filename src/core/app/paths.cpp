#include "app/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace nibora {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsWritableDir(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

void AddUnique(std::vector<fs::path>& dirs, const fs::path& dir) {
    if (dir.empty()) return;
    const fs::path normal = dir.lexically_normal();
    for (const fs::path& d : dirs) {
        if (d == normal) return;
    }
    dirs.push_back(normal);
}

// A directory (not a link to one) owned by this user: safe to keep undo files in.
bool IsOwnDirectory(const fs::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Takes a shared hold of the lock; the first process's probe holds it exclusively for a
// moment, so a short wait may be needed.
bool TakeShared(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// "~nibora2" or "~nibora2_<digits>".
bool IsTempDirName(const std::string& name) {
    static const std::string base = "~nibora2";
    if (name == base) return true;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + "_") != 0) return false;
    return name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}

bool IsOwnFile(const fs::path& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Called while no other process of the program runs (see ChooseTempDir).
fs::path TakeOverLeftovers(const fs::path& root, const fs::path& ownDir) {
    struct Found {
        fs::path path;
        struct timespec time;
    };
    std::vector<Found> found;
    std::vector<fs::path> deadDirs;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        if (!IsTempDirName(dir.filename().string()) || !IsOwnDirectory(dir)) continue;
        bool any = false;
        for (const char* name : {kAutosaveName, kRecoveredName}) {
            struct stat st {};
            if (IsOwnFile(dir / name, st)) {
                found.push_back({dir / name, st.st_mtim});
                any = true;
            }
        }
        if (any && dir != ownDir) deadDirs.push_back(dir);
    }
    if (found.empty()) return fs::path();
    auto newer = [](const Found& a, const Found& b) {
        return a.time.tv_sec != b.time.tv_sec ? a.time.tv_sec > b.time.tv_sec : a.time.tv_nsec > b.time.tv_nsec;
    };
    std::sort(found.begin(), found.end(), newer);
    const fs::path target = ownDir / kRecoveredName;
    // Nothing is deleted unless the newest drawing is safely in place.
    if (found[0].path != target && ::rename(found[0].path.c_str(), target.c_str()) != 0) return fs::path();
    for (size_t i = 1; i < found.size(); ++i) {
        if (found[i].path != target) ::unlink(found[i].path.c_str());
    }
    for (const fs::path& dir : deadDirs) RemoveTempDir(dir);
    return target;
}

}  // namespace

PathEnvironment ReadPathEnvironment() {
    return {Env("HOME"), Env("XDG_CONFIG_HOME"), Env("TMPDIR")};
}

fs::path ExecutableDir(const fs::path& executablePath) {
    const std::string& s = executablePath.native();
    const size_t slash = s.rfind('/');
    if (slash == std::string::npos) return fs::path();
    return fs::path(s.substr(0, slash == 0 ? 1 : slash));
}

fs::path ProgramPath(const fs::path& executablePath, std::string_view name) {
    return ExecutableDir(executablePath) / fs::path(std::string(name));
}

AppPaths ResolveAppPaths(const fs::path& executablePath, const PathEnvironment& env) {
    AppPaths paths;
    paths.exeDir = ExecutableDir(executablePath);
    if (IsWritableDir(paths.exeDir)) {
        paths.configDir = paths.exeDir;
    } else if (!env.xdgConfigHome.empty() && fs::path(env.xdgConfigHome).is_absolute()) {
        paths.configDir = fs::path(env.xdgConfigHome) / "nibora2";
    } else if (!env.home.empty()) {
        paths.configDir = fs::path(env.home) / ".config" / "nibora2";
    } else {
        paths.configDir = paths.exeDir;
    }
    AddUnique(paths.dataDirs, paths.exeDir);
    if (!paths.exeDir.empty()) AddUnique(paths.dataDirs, paths.exeDir / ".." / "share" / "nibora2");
#ifdef NIBORA_DATA_DIR
    AddUnique(paths.dataDirs, fs::path(NIBORA_DATA_DIR));
#endif
    return paths;
}

fs::path ConfigFilePath(const AppPaths& paths, std::string_view name) {
    return paths.configDir / fs::path(std::string(name));
}

bool PrepareConfigDir(const AppPaths& paths) {
    std::error_code ec;
    if (fs::is_directory(paths.configDir, ec)) return true;
    fs::create_directories(paths.configDir, ec);
    return !ec && fs::is_directory(paths.configDir, ec);
}

fs::path FindDataPath(const AppPaths& paths, std::string_view name) {
    for (const fs::path& dir : paths.dataDirs) {
        const fs::path candidate = dir / fs::path(std::string(name));
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return fs::path();
}

fs::path SystemTempRoot(const PathEnvironment& env) {
    std::error_code ec;
    if (!env.tmpDir.empty() && fs::is_directory(env.tmpDir, ec)) return fs::path(env.tmpDir);
    return fs::path("/tmp");
}

ProcessMarker::~ProcessMarker() { Release(); }

ProcessMarker::ProcessMarker(ProcessMarker&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ProcessMarker& ProcessMarker::operator=(ProcessMarker&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ProcessMarker::Release() {
    // Closing drops the lock. The lock file itself stays: deleting it while another
    // process has it open would let a third process lock a fresh file and also believe
    // it is the first.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

TempDirChoice ChooseTempDir(const fs::path& root) {
    TempDirChoice choice;
    const fs::path base = root / "~nibora2";
    // One lock file per user: users sharing /tmp do not see each other's processes.
    const fs::path lockPath = root / ("~nibora2-" + std::to_string(::geteuid()) + ".lock");
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Without a lock file nothing can be known about other processes: behave as a later
    // process, which never shares a directory.
    bool exclusive = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    choice.firstProcess = exclusive;

    auto take = [&choice](const fs::path& dir) {
        choice.dir = dir;
        choice.ready = true;
    };
    const int baseError = ::mkdir(base.c_str(), 0700) == 0 ? 0 : errno;
    if (baseError == 0) {
        take(base);
    } else if (baseError == EEXIST && exclusive && IsOwnDirectory(base)) {
        take(base);  // left over from an earlier run; its old files get overwritten
    } else {
        choice.dir = base;
        if (baseError == EEXIST) {
            for (int i = 1; i < 10000; ++i) {
                const fs::path dir = root / ("~nibora2_" + std::to_string(i));
                if (::mkdir(dir.c_str(), 0700) == 0) {
                    take(dir);
                    break;
                }
                if (errno != EEXIST) break;
            }
        }
    }

    if (exclusive && choice.ready) choice.recovery = TakeOverLeftovers(root, choice.dir);

    // The directory exists before later processes can pass the lock, so they skip it.
    if (fd >= 0) {
        const bool held = exclusive ? ::flock(fd, LOCK_SH) == 0 : TakeShared(fd);
        if (held) {
            choice.marker = ProcessMarker(fd);
        } else {
            ::close(fd);
        }
    }
    return choice;
}

bool RemoveTempDir(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeEc;
        if (it->symlink_status(typeEc).type() == fs::file_type::directory) continue;
        std::error_code removeEc;
        fs::remove(it->path(), removeEc);
    }
    return fs::remove(dir, ec) && !ec;
}

}  // namespace nibora
