#pragma once
// The drawing cursor of the brush and dot tools: the cursor file named by the CursorName
// setting, found in the data folders. Without a name, or when the file cannot be read,
// there is no cursor and the canvas keeps its default one.
#include <QCursor>
#include <optional>
#include <string>

namespace nibora {
struct AppPaths;
struct CursorImage;
}

namespace nibora::ui {

class DrawCursor {
public:
    // When name differs from the current one (ignoring case): forgets the old cursor,
    // keeps name and loads its file unless name is empty. True when something changed.
    bool SetFile(const std::string& name, const AppPaths& paths);
    const std::string& File() const { return file_; }
    // Null when no cursor is loaded.
    const QCursor* Cursor() const { return cursor_ ? &*cursor_ : nullptr; }

private:
    std::string file_;
    std::optional<QCursor> cursor_;
};

// The cursor of a decoded cursor file, its hot spot included.
QCursor MakeCursor(const CursorImage& cursor);

}  // namespace nibora::ui
