#pragma once
// The image-file chooser over the "brush" (tips) or "texture" folder beside the program:
// a list of the sub-folders and pictures of the current folder with a preview of the
// selected picture. It opens under the control that asked for it and returns the chosen
// name (sub-path and file name), "" for "none"/"default", "?" for "use the option
// window's texture", or nothing when cancelled.
#include <QDialog>
#include <optional>
#include <string>

class QLabel;
class QListWidget;

namespace nibora::ui {

class Application;

class ImageFileChooser : public QDialog {
    Q_OBJECT
public:
    enum class Mode { OptionTexture = 0, BrushTexture = 1, BrushTip = 2 };

    ImageFileChooser(Application& app, Mode mode, const std::string& current, QWidget* anchor);

    // Runs the dialog under anchor; the choice, or none when cancelled.
    static std::optional<std::string> Choose(Application& app, Mode mode, const std::string& current,
                                             QWidget* anchor);

    std::optional<std::string> Choice() const { return choice_; }
    QListWidget* List() const { return list_; }
    QLabel* Preview() const { return preview_; }

private:
    void Fill();
    void ShowPreview();
    // Double click or OK on the current row: go up, go in, or take the file.
    void Open();

    Application& app_;
    Mode mode_;
    std::string subPath_;
    std::optional<std::string> choice_;
    QListWidget* list_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace nibora::ui
