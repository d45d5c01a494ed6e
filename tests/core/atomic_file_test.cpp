// Saving never destroys the old file: a write that fails for any reason (a folder that
// cannot be written, a write error, the file-size limit) leaves the old file byte for
// byte and no temporary file behind; a successful one replaces it in one step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "session/canvas_state.h"
#include "doc/document_ops.h"
#include "app/file_jobs.h"
#include "util/atomic_file.h"
#include "util/progress.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ScratchDirTest {
protected:
    std::vector<uint8_t> Bytes(const fs::path& p) {
        std::vector<uint8_t> b;
        EXPECT_EQ(ReadWholeFile(p, b), FileReadResult::Ok);
        return b;
    }
    // Names in the folder other than the given ones (temporary files left behind).
    std::vector<std::string> Strays(std::initializer_list<std::string> keep) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), n) == keep.end()) out.push_back(n);
        }
        return out;
    }
    // Runs fn in a child process (where it may lower limits or drop privileges) and
    // returns its exit code.
    static int InChild(const std::function<int()>& fn) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(fn());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }

};

TEST_F(AtomicFileTest, CommitReplacesDiscardKeeps) {
    const fs::path target = dir_ / "doc.bin";
    const std::vector<uint8_t> old(1000, 7), fresh(5000, 9);
    ASSERT_TRUE(WriteFileAtomic(target, old));
    ::chmod(target.c_str(), 0640);
    {
        AtomicFile f(target);
        ASSERT_TRUE(f.Open());
        ASSERT_TRUE(f.Write(fresh));
        // Not committed: destroyed without a trace.
    }
    EXPECT_EQ(Bytes(target), old);
    EXPECT_TRUE(Strays({"doc.bin"}).empty());

    AtomicFile f(target);
    ASSERT_TRUE(f.Open());
    // Unnamed until committed where the file system allows, else named beside the target.
    EXPECT_TRUE(f.TempPath().empty() || f.TempPath().parent_path() == dir_);
    ASSERT_TRUE(f.Write(fresh));
    const uint8_t patch[2] = {1, 2};
    ASSERT_TRUE(f.Patch(10, patch, 2));
    ASSERT_TRUE(f.Write(patch, 2));
    ASSERT_TRUE(f.Commit());
    auto want = fresh;
    want[10] = 1;
    want[11] = 2;
    want.push_back(1);
    want.push_back(2);
    EXPECT_EQ(Bytes(target), want);
    EXPECT_TRUE(Strays({"doc.bin"}).empty());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
}

TEST_F(AtomicFileTest, SavingThroughASymlinkUpdatesItsTarget) {
    const fs::path real = dir_ / "real.bin", link = dir_ / "link.bin";
    ASSERT_TRUE(WriteFileAtomic(real, std::vector<uint8_t>(10, 1)));
    fs::create_symlink(real, link);
    ASSERT_TRUE(WriteFileAtomic(link, std::vector<uint8_t>(3, 2)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Bytes(real), std::vector<uint8_t>(3, 2));
}

// A small document and the file it was saved to, for the failure cases.
struct SavedDocument {
    CanvasState state;
    std::vector<uint8_t> oldBytes;
};

void MakeDocument(CanvasState& s) {
    ASSERT_TRUE(NewCanvas(s, 300, 200, 96, true));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) s.doc.currentLayer->image.SetPixelRaw(x, y, (x * 7 + y * 13) & 255);
    }
}

TEST_F(AtomicFileTest, FailedSavesLeaveTheOldFile) {
    CanvasState s;
    MakeDocument(s);
    for (const char* name : {"doc.nbd", "doc.png"}) {
        SCOPED_TRACE(name);
        const fs::path target = dir_ / name;
        const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
        ASSERT_TRUE(WriteFileAtomic(target, old));

        // The file-size limit: the write fails part-way (SIGXFSZ ignored, as a program that
        // handles the error does).
        const int limited = InChild([&] {
            struct rlimit lim {200, 200};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
            NullProgress p;
            return SaveFile(s, target, p) ? 1 : 0;
        });
        EXPECT_EQ(limited, 0);
        EXPECT_EQ(Bytes(target), old);
        EXPECT_TRUE(Strays({"doc.nbd", "doc.png"}).empty());

        // A folder that cannot be written (the child drops root rights, which ignore modes).
        ::chmod(dir_.c_str(), 0555);
        const int readOnly = InChild([&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
            NullProgress p;
            return SaveFile(s, target, p) ? 1 : 0;
        });
        ::chmod(dir_.c_str(), 0755);
        EXPECT_EQ(readOnly, 0);
        EXPECT_EQ(Bytes(target), old);
        EXPECT_TRUE(Strays({"doc.nbd", "doc.png"}).empty());

        // A read-only file in a folder anyone may write is not replaced either.
        ::chmod(dir_.c_str(), 0777);
        ::chmod(target.c_str(), 0444);
        const int readOnlyFile = InChild([&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
            NullProgress p;
            return SaveFile(s, target, p) ? 1 : 0;
        });
        ::chmod(target.c_str(), 0644);
        ::chmod(dir_.c_str(), 0755);
        EXPECT_EQ(readOnlyFile, 0);
        EXPECT_EQ(Bytes(target), old);

        // Without the limits the same save succeeds and replaces the file.
        NullProgress p;
        ASSERT_TRUE(SaveFile(s, target, p));
        EXPECT_NE(Bytes(target), old);
    }
}

TEST_F(AtomicFileTest, WriteErrorKeepsOldFile) {
    const fs::path target = dir_ / "doc.bin";
    const std::vector<uint8_t> old(100, 5);
    ASSERT_TRUE(WriteFileAtomic(target, old));
    // The descriptor is closed under the writer: every later write fails.
    const int rc = InChild([&] {
        AtomicFile f(target);
        if (!f.Open()) return 3;
        for (int fd = 3; fd < 256; ++fd) ::close(fd);
        std::vector<uint8_t> big(1 << 20, 1);
        f.Write(big);
        return f.Commit() ? 1 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Bytes(target), old);
    EXPECT_TRUE(Strays({"doc.bin"}).empty());
    // No folder at all.
    AtomicFile nowhere(dir_ / "missing" / "x.bin");
    EXPECT_FALSE(nowhere.Open());
    EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
}  // namespace nibora
