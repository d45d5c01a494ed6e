#pragma once
// The filter dialog, built at run time from a filter's dialog description: a column of
// sliders with number edits, check boxes, lists, layer lists and value fields, and for
// most filters a live preview of a part of the layer that can be moved by dragging in it.
// Controls are named by their ids so that language files can relabel them.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/dialog_texts.h"
#include "filter/filter_dialog_spec.h"
#include "image/rgb_image.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace nibora {
class TileImage;
}

namespace nibora::ui {

class Dialogs;
class FilterPreviewBox;

struct FilterDialogSetup {
    int resource = 0;
    int flags = 0;  // FilterFlags
    int previewWidth = 0, previewHeight = 0;
    int canvasWidth = 0, canvasHeight = 0;
    std::vector<QString> layerNames;  // top first
    int currentLayer = 0;
    const TileImage* source = nullptr;  // the current layer, shown while the preview is moved
    // Makes the preview of the area at (x, y) into image; false when it could not.
    std::function<bool(const FilterValues&, int x, int y, RgbImage& image)> makePreview;
};

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewCheck = filter_dialog::kPreview;
    static constexpr int kPreviewWindow = filter_dialog::kPreviewWindow;
    static constexpr int kUpdateButton = filter_dialog::kUpdatePreview;
    static constexpr int kBaseDialog = filter_dialog::kDialog;
    static constexpr int kDebounceMs = 120;

    FilterDialog(QWidget* parent, const Dialogs& dialogs, const FilterDialogSpec& spec, const FilterDialogSetup& setup,
                 const FilterValues& initial);

    // The values as OK reads them.
    FilterValues Values() const;
    bool HasPreview() const { return previewBox_ != nullptr; }
    int PreviewRuns() const { return previewRuns_; }
    const RgbImage& PreviewImage() const { return previewImage_; }
    int PreviewX() const { return previewX_; }
    int PreviewY() const { return previewY_; }
    // Asks for a preview after the debounce delay (several requests make one preview).
    void RequestPreview();
    // Makes the preview now (with the check box on and a preview box).
    void UpdatePreview();

private:
    friend class FilterPreviewBox;
    struct SliderRow {
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        int places = 0;
    };
    struct FieldRow {
        QLineEdit* edit = nullptr;
        int places = 0;
    };
    void Build(const Dialogs& dialogs);
    void EditChanged(size_t row);
    void SliderMoved(size_t row);
    void MovePreview(const QPoint& at);  // while dragging in the preview
    void ShowSourceArea();

    FilterDialogSpec spec_;
    FilterDialogSetup setup_;
    FilterValues initial_;
    std::vector<SliderRow> sliders_;
    std::vector<QCheckBox*> checks_;
    std::vector<QComboBox*> lists_;
    std::vector<FieldRow> fields_;
    QCheckBox* previewCheck_ = nullptr;
    FilterPreviewBox* previewBox_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QTimer debounce_;
    RgbImage previewImage_;
    int previewRuns_ = 0;
    int previewX_ = 0, previewY_ = 0;
    bool syncing_ = false;
};

}  // namespace nibora::ui
