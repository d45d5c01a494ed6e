/*
 * Keeps one loaded cursor in step with a file name, and turns decoded cursor pixels into a
 * QCursor.
 */
#include "draw_cursor.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include "app/paths.h"
#include "format/cursor_file.h"

namespace nibora::ui {

bool DrawCursor::SetFile(const std::string& name, const AppPaths& paths) {
    if (QString::fromStdString(name).compare(QString::fromStdString(file_), Qt::CaseInsensitive) == 0) return false;
    // Dropped before loading, so a failed load leaves no cursor rather than the old one. The name
    // is kept even then, so asking for the same name again returns false without another try.
    cursor_.reset();
    file_ = name;
    // Only a plain file name is looked up: cursor files sit in the data folders.
    if (name.empty() || std::filesystem::path(name).filename() != name) return true;
    const std::filesystem::path path = FindDataPath(paths, name);
    CursorImage image;
    if (!path.empty() && LoadCursorFile(path, image) == CursorStatus::Ok) cursor_ = MakeCursor(image);
    return true;
}

QCursor MakeCursor(const CursorImage& cursor) {
    const RgbImage& im = cursor.image;
    // The view only borrows the pixels of im; copy() gives the pixmap conversion an image that
    // owns its data.
    const QImage view(reinterpret_cast<const uchar*>(im.Bits()), im.Width(), im.Height(), im.StrideBytes(),
                      QImage::Format_ARGB32);
    return QCursor(QPixmap::fromImage(view.copy()), cursor.hotX, cursor.hotY);
}

}  // namespace nibora::ui
