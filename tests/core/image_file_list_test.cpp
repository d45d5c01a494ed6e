// The image-file chooser's listing of the brush and texture folders.
#include <gtest/gtest.h>

#include <fstream>

#include "app/image_file_list.h"
#include "scratch_dir.h"

namespace nibora {
namespace {

// Builds small folder trees in a scratch directory and compares the labels listed for them. Touch
// makes a file along with its parent folders, and Labels keeps the order ListImageFiles returns,
// so one comparison covers both sorting and filtering. Sub-paths are relative and end in a slash,
// except the empty one for the root.
class ImageFileListTest : public ScratchDirTest {
protected:
    void Touch(const std::string& relative) {
        std::filesystem::create_directories((dir_ / relative).parent_path());
        // A single byte is no picture, so whatever is listed was chosen by its name.
        std::ofstream(dir_ / relative) << "x";
    }
    std::vector<std::string> Labels(const std::string& subPath) {
        std::vector<std::string> out;
        for (const ImageFileEntry& e : ListImageFiles(dir_, subPath)) out.push_back(e.Label());
        return out;
    }
};

TEST_F(ImageFileListTest, BackThenFoldersThenPictures) {
    Touch("b.PNG");
    Touch("a.jpg");
    Touch("notes.txt");
    Touch("noext");
    Touch("paper/rough.bmp");
    Touch("paper/fine/dots.gif");
    // The root has no back entry, and the extension matches in either case.
    EXPECT_EQ(Labels(""), (std::vector<std::string>{"<paper>", "a.jpg", "b.PNG"}));
    EXPECT_EQ(Labels("paper/"), (std::vector<std::string>{"<..Back>", "<fine>", "rough.bmp"}));
    EXPECT_EQ(Labels("paper/fine/"), (std::vector<std::string>{"<..Back>", "dots.gif"}));
    // A folder that does not exist still offers the way back.
    EXPECT_EQ(Labels("gone/"), (std::vector<std::string>{"<..Back>"}));
}

TEST_F(ImageFileListTest, NamesReachingSixtyFourCharactersAreLeftOut) {
    const std::string sub = "ab/cd/";  // 6 characters
    Touch(sub + std::string(53, 'x') + ".png");  // 6 + 57 = 63: listed
    Touch(sub + std::string(54, 'y') + ".png");  // 64: not
    const auto labels = Labels(sub);
    // Entry 0 is the back label, which leaves one picture at index 1.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1], std::string(53, 'x') + ".png");
}

TEST(ImageFileSubPaths, UpAndDown) {
    EXPECT_EQ(ChoiceSubPath("paper/fine/dots.gif"), "paper/fine/");
    EXPECT_EQ(ChoiceSubPath("dots.gif"), "");
    EXPECT_EQ(ParentSubPath("paper/fine/"), "paper/");
    EXPECT_EQ(ParentSubPath("paper/"), "");
    EXPECT_EQ(ChildSubPath("paper/", "fine"), "paper/fine/");
}

}  // namespace
}  // namespace nibora
