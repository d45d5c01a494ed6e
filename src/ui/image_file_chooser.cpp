/*
 * Lets the user browse a picture folder and pick a file or one of the mode's fixed answers. Fill
 * lists the folder named by subPath_, and Open either changes subPath_ and fills again or stores
 * the choice and closes the dialog. The list items carry their kind and bare name in data roles,
 * and the opening, preview and initial selection go by these, not by the visible label. Choose
 * wraps the whole run for callers that need just the result.
 */
#include "image_file_chooser.h"

#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/image_file_list.h"
#include "app/text_table.h"
#include "application.h"
#include "dialogs.h"
#include "draw/brush_image_cache.h"

namespace nibora::ui {

namespace {

constexpr int kDialog = 512;
constexpr int kPreviewSide = 96;
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The preview of a loaded tip (scaled into the square) or texture (255 - value, repeated);
// grey when nothing could be loaded.
QPixmap PreviewPicture(const GreyImage* image, bool tip) {
    QImage out(kPreviewSide, kPreviewSide, QImage::Format_Grayscale8);
    out.fill(0x80);
    // A null or empty picture leaves the plain grey square, which is also how a row that is no
    // file is shown.
    if (!image || image->Empty()) return QPixmap::fromImage(out);
    for (int y = 0; y < kPreviewSide; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < kPreviewSide; ++x) {
            uint8_t v = 0;
            if (tip) {
                // Nearest-pixel scaling in integers: with a tip 192 pixels high, preview row 10
                // reads source row 10 * 192 / 96 = 20. As y stays below 96, the result stays below
                // the height. Width and height scale separately, so a tip that is not square is
                // stretched.
                v = image->Row(y * image->Height() / kPreviewSide)[x * image->Width() / kPreviewSide];
            } else {
                v = image->SampleWrapped(x, y);
            }
            // The inversion covers both branches: a stored 0 shows as white, a stored 255 as
            // black.
            row[x] = static_cast<uchar>(255 - v);
        }
    }
    return QPixmap::fromImage(out);
}

}  // namespace

// The anchor may be null: the dialog then has no parent and is not moved at the end. The sub-path
// is taken from the current choice, so the list opens in the folder of that picture.
ImageFileChooser::ImageFileChooser(Application& app, Mode mode, const std::string& current, QWidget* anchor)
    : QDialog(anchor ? anchor->window() : nullptr), app_(app), mode_(mode), subPath_(ChoiceSubPath(current)) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(app.Ui().Text(kDialog, 0));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("1451"));
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("1001"));
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setFrameStyle(QFrame::Box);
    row->addWidget(list_, 1);
    row->addWidget(preview_, 0, Qt::AlignTop);
    column->addLayout(row);

    // The extra buttons of the mode from the segments of the list text 42017.
    const std::string segments = app.Texts().Text(kDialog, 2000, 42017);
    auto* buttons = new QHBoxLayout();
    const auto extra = [&](int id, int segment, const char* chosen) {
        auto* b = new QPushButton(QString::fromStdString(TextSegment(segments, segment)), this);
        b->setObjectName(QString::number(id));
        // The lambda keeps its own copy of the answer, as it runs long after this call has
        // returned.
        const std::string value = chosen;
        connect(b, &QPushButton::clicked, this, [this, value] {
            // The choice is set before accept, so an accepted dialog has a value even when that
            // value is an empty string.
            choice_ = value;
            accept();
        });
        buttons->addWidget(b);
    };
    // The modes take different segments of the one text for their buttons; just BrushTexture gets
    // a second button, answering "?".
    if (mode == Mode::OptionTexture) extra(1051, 0, "");
    if (mode == Mode::BrushTexture) {
        extra(1051, 1, "");
        extra(1052, 2, "?");
    }
    if (mode == Mode::BrushTip) extra(1051, 3, "");
    buttons->addStretch(1);
    // Made before the loop below, so that findChildren reaches these two buttons as well.
    auto* ok = new QPushButton(app.Ui().Text(kDialog, 1), this);
    ok->setObjectName(QStringLiteral("1"));
    auto* cancel = new QPushButton(app.Ui().Text(kDialog, 2), this);
    cancel->setObjectName(QStringLiteral("2"));
    // Enter activates the list's entry; it presses no button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // OK goes through Open and not straight to accept: on a folder row it enters the folder and
    // the dialog stays open.
    connect(ok, &QPushButton::clicked, this, &ImageFileChooser::Open);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, [this] { Open(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
    resize(360, 260);
    Fill();
    // The current choice is selected when it is listed.
    const QString currentName = QString::fromStdString(current.substr(subPath_.size()));
    for (int i = 0; i < list_->count(); ++i) {
        // The kind is compared too, so a folder with the same name as the picture is not selected.
        if (list_->item(i)->data(kKindRole).toInt() == static_cast<int>(ImageFileEntry::Kind::File) &&
            list_->item(i)->data(kNameRole).toString() == currentName) {
            list_->setCurrentRow(i);
        }
    }
    // Needed when no row matched: there may have been no row change to draw the preview.
    ShowPreview();
    if (anchor) {
        // Under the control, moved up or left to stay inside the work area.
        QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
        const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect work = screen->availableGeometry();
            // The outer max makes the left edge win when the dialog is wider than the work area.
            // With a work area from 0 to 1919 and a width of 360, a left edge at 1700 is moved to
            // 1559.
            at.setX(std::max(work.left(), std::min(at.x(), work.right() - width())));
            at.setY(std::max(work.top(), std::min(at.y(), work.bottom() - height())));
        }
        move(at);
    }
}

// Blocks until the dialog closes. An empty string is a real answer here, so callers must test the
// optional itself and not the text.
std::optional<std::string> ImageFileChooser::Choose(Application& app, Mode mode, const std::string& current,
                                                    QWidget* anchor) {
    ImageFileChooser chooser(app, mode, current, anchor);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.Choice();
}

// Uses the present mode_ and subPath_, so a change of folder must set subPath_ before calling
// this.
void ImageFileChooser::Fill() {
    list_->clear();
    const std::filesystem::path root = FindDataPath(app_.Paths(), mode_ == Mode::BrushTip ? "brush" : "texture");
    for (const ImageFileEntry& e : ListImageFiles(root, subPath_)) {
        // Passing the list to the constructor appends the item and hands its ownership to the
        // list.
        auto* item = new QListWidgetItem(QString::fromStdString(e.Label()), list_);
        item->setData(kKindRole, static_cast<int>(e.kind));
        item->setData(kNameRole, QString::fromStdString(e.name));
    }
}

// Also runs with no current item, which counts as "no file" and gives the grey square.
void ImageFileChooser::ShowPreview() {
    QListWidgetItem* item = list_->currentItem();
    const bool file = item && item->data(kKindRole).toInt() == static_cast<int>(ImageFileEntry::Kind::File);
    if (!file) {
        preview_->setPixmap(PreviewPicture(nullptr, false));
        return;
    }
    const bool tip = mode_ == Mode::BrushTip;
    BrushImageCache& cache = app_.Brushes().Images();
    const BrushImageKind kind = tip ? BrushImageKind::Tip : BrushImageKind::Texture;
    const GreyImage* image = cache.AcquireBrushImage(kind, subPath_ + item->data(kNameRole).toString().toStdString());
    // The pixmap is a separate copy, so the cached picture can be released straight after. A
    // return added between the acquire and the release would leave the picture held.
    preview_->setPixmap(PreviewPicture(image, tip));
    cache.ReleaseBrushImage(image);
}

void ImageFileChooser::Open() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    const auto kind = static_cast<ImageFileEntry::Kind>(item->data(kKindRole).toInt());
    const std::string name = item->data(kNameRole).toString().toStdString();
    switch (kind) {
        case ImageFileEntry::Kind::Back:
            subPath_ = ParentSubPath(subPath_);
            Fill();
            break;
        case ImageFileEntry::Kind::Folder:
            subPath_ = ChildSubPath(subPath_, name);
            Fill();
            break;
        case ImageFileEntry::Kind::File:
            // The stored choice is relative to the root folder, the same form in which the
            // constructor takes the current one.
            choice_ = subPath_ + name;
            accept();
            break;
    }
}

}  // namespace nibora::ui
