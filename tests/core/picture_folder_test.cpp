// The image view's next and previous picture of a folder.
#include <gtest/gtest.h>

#include <fstream>

#include "app/picture_folder.h"
#include "scratch_dir.h"

namespace nibora {
namespace {

// Creates small files in a scratch folder and checks which of them are listed as pictures, in what
// order, and which neighbour each picture has. Only names matter, since every file holds a single
// "x".
class PictureFolderTest : public ScratchDirTest {
protected:
    void Touch(const std::string& relative) {
        std::filesystem::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative) << "x";
    }
};

TEST_F(PictureFolderTest, PicturesInCaseInsensitiveOrderWithoutWrapping) {
    // The last entry makes a folder named sub.png, which must stay out of the list despite its
    // extension; g.jpeg is left out too.
    for (const char* name : {"b.PNG", "a.png", "C.jpg", "notes.txt", "e.GIF", "f.bmp", "g.jpeg", "sub.png/x.png"})
        Touch(name);
    EXPECT_EQ(ListFolderPictures(dir_), (std::vector<std::string>{"a.png", "b.PNG", "C.jpg", "e.GIF", "f.bmp"}));
    struct Case {
        const char* from;
        bool next;
        const char* to;  // empty: nothing happens
    };
    const Case cases[] = {
        {"a.png", true, "b.PNG"},  {"b.PNG", true, "C.jpg"}, {"C.jpg", false, "b.PNG"},
        {"f.bmp", true, ""},       {"a.png", false, ""},     {"notes.txt", true, ""},
        {"gone.png", false, ""},
    };
    for (const Case& c : cases) {
        const std::filesystem::path got = NeighbourPicture(dir_ / c.from, c.next);
        // An empty target must give an empty path; dir_ / "" would name the folder itself.
        const std::filesystem::path want = *c.to ? dir_ / c.to : std::filesystem::path();
        EXPECT_EQ(got, want) << c.from << (c.next ? " next" : " previous");
    }
    EXPECT_TRUE(ListFolderPictures(dir_ / "missing").empty());
}

}  // namespace
}  // namespace nibora
