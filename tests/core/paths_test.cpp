// File locations and the temporary directory shared out between processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/paths.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("nibora_paths_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
    fs::path root_;
};

TEST_F(Paths, ProgramFilesBesideAWritableExecutableElseInTheUserConfig) {
    EXPECT_EQ(ProgramPath("/opt/n/bin/nibora2", "config.ini"), fs::path("/opt/n/bin/config.ini"));
    EXPECT_EQ(ExecutableDir("nibora2"), fs::path());

    const fs::path exe = root_ / "bin" / "nibora2";
    fs::create_directories(exe.parent_path());
    AppPaths paths = ResolveAppPaths(exe, {"/home/u", "/home/u/.xdg", ""});
    EXPECT_EQ(paths.configDir, root_ / "bin");
    EXPECT_EQ(ConfigFilePath(paths, "key.dat"), root_ / "bin" / "key.dat");

    // A folder that cannot be written (here: one that does not exist).
    const fs::path absent = "/nonexistent-nibora/bin/nibora2";
    EXPECT_EQ(ResolveAppPaths(absent, {"/home/u", "/home/u/.xdg", ""}).configDir, fs::path("/home/u/.xdg/nibora2"));
    EXPECT_EQ(ResolveAppPaths(absent, {"/home/u", "", ""}).configDir, fs::path("/home/u/.config/nibora2"));
    EXPECT_EQ(ResolveAppPaths(absent, {"/home/u", "relative", ""}).configDir, fs::path("/home/u/.config/nibora2"));

    paths.configDir = root_ / "cfg" / "nibora2";
    EXPECT_TRUE(PrepareConfigDir(paths));
    EXPECT_TRUE(fs::is_directory(paths.configDir));
}

TEST_F(Paths, DataIsFoundBesideTheExecutableBeforeTheInstalledShare) {
    const fs::path exe = root_ / "bin" / "nibora2";
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "share" / "nibora2" / "brush");
    Touch(root_ / "share" / "nibora2" / "help.html");
    const AppPaths paths = ResolveAppPaths(exe, {});
    ASSERT_GE(paths.dataDirs.size(), 2u);
    EXPECT_EQ(paths.dataDirs[0], root_ / "bin");
    EXPECT_EQ(paths.dataDirs[1], root_ / "share" / "nibora2");
    EXPECT_EQ(FindDataPath(paths, "help.html"), root_ / "share" / "nibora2" / "help.html");
    EXPECT_EQ(FindDataPath(paths, "brush"), root_ / "share" / "nibora2" / "brush");
    Touch(root_ / "bin" / "help.html");
    EXPECT_EQ(FindDataPath(paths, "help.html"), root_ / "bin" / "help.html");
    EXPECT_EQ(FindDataPath(paths, "texture"), fs::path());
}

TEST_F(Paths, LaterProcessesGetNumberedTempDirs) {
    // Each choice holds its marker like a running process (flock locks belong to the open
    // file, so two holders in one process behave like two processes).
    TempDirChoice first = ChooseTempDir(root_);
    EXPECT_TRUE(first.firstProcess);
    EXPECT_TRUE(first.ready);
    EXPECT_EQ(first.dir, root_ / "~nibora2");
    EXPECT_TRUE(first.marker.Held());

    TempDirChoice second = ChooseTempDir(root_);
    EXPECT_FALSE(second.firstProcess);
    EXPECT_EQ(second.dir, root_ / "~nibora2_1");
    EXPECT_TRUE(fs::is_directory(second.dir));

    // The first exits and removes only its own directory; the marker lives on in the
    // second, so a third process still skips the names in use.
    EXPECT_TRUE(RemoveTempDir(first.dir));
    first.marker.Release();
    fs::create_directory(root_ / "~nibora2_2");  // left over by a crashed process
    TempDirChoice third = ChooseTempDir(root_);
    EXPECT_FALSE(third.firstProcess);
    EXPECT_EQ(third.dir, root_ / "~nibora2");  // free again
    TempDirChoice fourth = ChooseTempDir(root_);
    EXPECT_EQ(fourth.dir, root_ / "~nibora2_3");
}

TEST_F(Paths, FirstProcessReusesItsLeftoverDirButNotAForeignFile) {
    fs::create_directory(root_ / "~nibora2");
    Touch(root_ / "~nibora2" / "old.tmp");
    {
        TempDirChoice first = ChooseTempDir(root_);
        EXPECT_TRUE(first.firstProcess);
        EXPECT_EQ(first.dir, root_ / "~nibora2");
        EXPECT_TRUE(first.ready);
        EXPECT_TRUE(RemoveTempDir(first.dir));
    }
    Touch(root_ / "~nibora2");  // a file, not a directory
    TempDirChoice first = ChooseTempDir(root_);
    EXPECT_TRUE(first.firstProcess);
    EXPECT_EQ(first.dir, root_ / "~nibora2_1");
    EXPECT_TRUE(first.ready);
}

TEST_F(Paths, RemoveTempDirDeletesFilesButNeverEntersSubdirectories) {
    const fs::path dir = root_ / "~nibora2";
    fs::create_directories(dir / "sub");
    Touch(dir / "a.undo");
    Touch(dir / "sub" / "kept");
    Touch(root_ / "outside");
    fs::create_symlink(root_ / "outside", dir / "link");
    fs::create_directory_symlink(root_, dir / "dirlink");

    EXPECT_FALSE(RemoveTempDir(dir));  // the subdirectory keeps it in place
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(dir / "a.undo"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dirlink")));
    EXPECT_TRUE(fs::exists(dir / "sub" / "kept"));
    EXPECT_TRUE(fs::exists(root_ / "outside"));

    fs::remove_all(dir / "sub");
    EXPECT_TRUE(RemoveTempDir(dir));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(RemoveTempDir(dir));  // nothing to list
}

}  // namespace
}  // namespace nibora
