#pragma once
// Where the program's files live, and the temporary directory of this process.
//
// - config.ini, brush.dat, grad.dat and key.dat: beside the executable when that folder
//   is writable (a portable install, the build tree), else $XDG_CONFIG_HOME/nibora2
//   (default ~/.config/nibora2).
// - Read-only data (lang_??.txt, brush/, texture/, help.html): beside the executable,
//   then <exe>/../share/nibora2 (a relocated install), then the configured install
//   prefix's share/nibora2.
// - The temporary directory: "~nibora2" in $TMPDIR (else /tmp) for the first process of
//   the program, "~nibora2_1", "~nibora2_2", ... for the ones started while it runs.
//   An advisory lock (flock) on a small lock file in the same folder marks that a process
//   is running; nothing ever waits on it for long.
//
// Nothing here keeps global state: the executable path and the environment come in as
// parameters.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nibora {

// The environment variables that decide the locations.
struct PathEnvironment {
    std::string home;           // $HOME
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME
    std::string tmpDir;         // $TMPDIR
};
PathEnvironment ReadPathEnvironment();

struct AppPaths {
    std::filesystem::path exeDir;                  // folder of the executable
    std::filesystem::path configDir;               // settings and list files
    std::vector<std::filesystem::path> dataDirs;   // read-only data, in lookup order
};

// The executable's folder (its path cut after the last "/"; empty when it has none).
std::filesystem::path ExecutableDir(const std::filesystem::path& executablePath);
// The executable's folder with name appended.
std::filesystem::path ProgramPath(const std::filesystem::path& executablePath, std::string_view name);

AppPaths ResolveAppPaths(const std::filesystem::path& executablePath, const PathEnvironment& env);
// config.ini, brush.dat, grad.dat, key.dat.
std::filesystem::path ConfigFilePath(const AppPaths& paths, std::string_view name);
// Creates the configuration folder when it is missing (before the files are written).
bool PrepareConfigDir(const AppPaths& paths);
// The first data folder holding name (a file or folder); empty when none does.
std::filesystem::path FindDataPath(const AppPaths& paths, std::string_view name);

// $TMPDIR when it names a folder, else /tmp.
std::filesystem::path SystemTempRoot(const PathEnvironment& env);

// This process's share of the marker between processes of the program. Keep it for the
// life of the process; later processes then choose numbered directories.
class ProcessMarker {
public:
    ProcessMarker() = default;
    ~ProcessMarker();
    ProcessMarker(ProcessMarker&& other) noexcept;
    ProcessMarker& operator=(ProcessMarker&& other) noexcept;
    ProcessMarker(const ProcessMarker&) = delete;
    ProcessMarker& operator=(const ProcessMarker&) = delete;

    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    friend struct TempDirChoice ChooseTempDir(const std::filesystem::path& root);
    explicit ProcessMarker(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The files an autosave leaves in the temporary directory: the latest autosave, and a
// drawing of an earlier run taken over for recovery.
inline constexpr const char* kAutosaveName = "autosave.nbd";
inline constexpr const char* kRecoveredName = "recovered.nbd";

struct TempDirChoice {
    std::filesystem::path dir;   // this process's temporary directory
    bool ready = false;          // dir exists and belongs to this user; else undo stays in memory
    bool firstProcess = false;   // no other process of the program held the marker
    ProcessMarker marker;
    // The newest drawing autosaved by a run that ended without closing, moved into dir
    // as kRecoveredName; empty when there is none.
    std::filesystem::path recovery;
};

// Chooses and creates the temporary directory under root. The first process takes
// "~nibora2", reusing a directory of that name left over from an earlier run when it is
// a real directory of this user; a later process (or a first one whose base name is
// taken by something else) takes the first of "~nibora2_1", "~nibora2_2", ... that does
// not exist yet. Creation and choice are one step (mkdir), so two processes starting at
// once never share a directory. Directories are created with mode 0700.
// The first process also takes over what earlier runs left: no other process is running
// then, so every leftover directory holding an autosave belongs to a run that ended
// without closing. The newest autosave becomes dir/kRecoveredName (recovery), the older
// ones and their directories (other than dir) are removed.
TempDirChoice ChooseTempDir(const std::filesystem::path& root);

// Deletes every entry of dir that is not a directory (subdirectories are not entered),
// then removes dir; false when dir cannot be listed or still holds a subdirectory.
bool RemoveTempDir(const std::filesystem::path& dir);

}  // namespace nibora
