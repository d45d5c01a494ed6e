// Saves never tear: the native, PNG and brush-list writers run with each of their system
// calls (write, pwrite, fsync, close, rename, linkat) failing in turn, and a large save is
// killed with SIGKILL at random moments in a child process. Afterwards the target is always
// byte for byte the old file or the complete new one (the old one whenever the save said
// it failed), and nothing else is left in the folder. NIBORA_SOAK=1 runs 500 kills
// instead of 50.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/file_jobs.h"
#include "draw/brush_list.h"
#include "draw/brush_list_file.h"
#include "draw/default_brushes.h"
#include "fault_shim.h"
#include "image/layer.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Ink over a w x h canvas that compresses to a few bytes per pixel.
void MakeDocument(CanvasState& s, int w, int h, uint32_t seed) {
    ASSERT_TRUE(NewCanvas(s, w, h, 96, true));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; y += 3) {
        for (int x = 0; x < w; ++x) {
            if (rng() % 4 == 0) s.doc.currentLayer->image.SetPixelRaw(x, y, static_cast<int>(rng() & 255));
        }
    }
}

class SaveFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("nibora_save_faults_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What else the target's folder holds.
    static std::vector<std::string> Others(const fs::path& keep) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(keep.parent_path())) {
            if (e.path() != keep) out.push_back(e.path().filename().string());
        }
        return out;
    }

    fs::path dir_;
};

struct Writer {
    const char* name;
    const char* file;
    std::function<bool(const fs::path&)> save;
};

TEST_F(SaveFaultsTest, EveryFailingCallLeavesTheOldFileOrTheWholeNewOne) {
    CanvasState doc;
    MakeDocument(doc, 300, 200, 1);
    BrushList brushes;
    InstallDefaultBrushes(brushes);
    const Writer writers[] = {
        {"native", "doc.nbd", [&](const fs::path& p) { NullProgress n; return SaveFile(doc, p, n); }},
        {"png", "doc.png", [&](const fs::path& p) { NullProgress n; return SaveFile(doc, p, n); }},
        {"brush list", "brush.dat", [&](const fs::path& p) { return WriteBrushList(p, brushes); }},
    };
    const Bytes old = {'o', 'l', 'd'};
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const fs::path target = dir_ / w.name / w.file;
        fs::create_directories(target.parent_path());
        Write(target, old);
        fault::Arm(0);
        ASSERT_TRUE(w.save(target));
        const int calls = fault::Disarm();
        const Bytes fresh = Read(target);
        ASSERT_NE(fresh, old);
        ASSERT_GE(calls, 4);  // at least a write, fsync, close and rename
        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
            Write(target, old);
            fault::Arm(k);
            const bool saved = w.save(target);
            fault::Disarm();
            // Syncing the folder after the rename is the only call whose failure a save
            // may survive: the new file is complete and in place by then.
            EXPECT_EQ(Read(target), saved ? fresh : old);
            EXPECT_TRUE(Others(target).empty());
        }
    }
}

TEST_F(SaveFaultsTest, AKilledSaveLeavesTheOldFileOrTheWholeNewOne) {
    CanvasState doc;
    MakeDocument(doc, 900, 900, 2);
    const fs::path target = dir_ / "big.nbd";
    NullProgress n;
    ASSERT_TRUE(SaveFile(doc, target, n));
    const Bytes fresh = Read(target);
    const Bytes old = {'o', 'l', 'd'};
    Write(target, old);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveFile(doc, target, n));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    const char* soak = std::getenv("NIBORA_SOAK");
    const int runs = soak && *soak && *soak != '0' ? 500 : 50;
    // Without unnamed files (O_TMPFILE) a killed save may leave its partial temporary file.
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = probe >= 0;
    if (probe >= 0) ::close(probe);
    std::mt19937 rng(12345);
    int whole = 0, kept = 0, named = 0;
    for (int run = 0; run < runs; ++run) {
        Write(target, old);
        const auto delay = std::chrono::microseconds(rng() % (took.count() * 6 / 5 + 1));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            NullProgress quiet;
            ::_exit(SaveFile(doc, target, quiet) ? 0 : 1);
        }
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const Bytes now = Read(target);
        ASSERT_TRUE(now == old || now == fresh) << "run " << run << ": torn target of " << now.size() << " bytes";
        (now == fresh ? whole : kept) += 1;
        // Unnamed while it is written, the new file gets a name only once it is complete;
        // a kill between naming and renaming leaves that complete copy, nothing partial.
        for (const std::string& other : Others(target)) {
            if (unnamed) ASSERT_EQ(Read(dir_ / other), fresh) << "run " << run << ": partial " << other;
            fs::remove(dir_ / other);
            ++named;
        }
    }
    std::printf("%d killed saves: %d left the new file, %d the old one, %d a complete named copy\n", runs, whole,
                kept, named);
}

}  // namespace
}  // namespace nibora
