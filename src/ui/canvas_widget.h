#pragma once
// The canvas window: shows the window buffer that the core renders through the view
// transform and hands mouse, tablet, wheel and key input to the tool state machine.
#include <QWidget>
#include <functional>
#include <memory>

#include "draw_cursor.h"
#include "session/edit_observer.h"
#include "util/message_sink.h"
#include "image/box.h"
#include "input/key_table.h"
#include "input/pointer_host.h"
#include "input/tool_state.h"

class QScrollBar;

namespace nibora::ui {

class Application;
class MainWindow;

class CanvasWidget : public QWidget, public PointerHost, public EditObserver, public MessageSink {
    Q_OBJECT
public:
    CanvasWidget(Application& app, MainWindow& window, QWidget* parent = nullptr);

    // Re-renders the whole window buffer from canvasImage and repaints.
    void RedrawView(bool smooth = true);

    // The clock the pointer code reads (milliseconds); tests replace it.
    void SetClock(std::function<uint32_t()> clock) { clock_ = std::move(clock); }
    // The tablet's maximum pressure (Qt reports pressure in 0..1).
    static constexpr int32_t kMaxPressure = 1024;

    ToolEnv Env();

    // The drawing cursor from the file named by the settings (empty: none); shown over
    // the canvas while the brush or the dot tool is chosen. True when the name changed.
    bool SetCursorFile(const std::string& name);
    // Puts the default cursor or the drawing cursor of the current tool back.
    void ResetCursor();

    // PointerHost
    ViewPoint CursorPos() const override;
    bool KeyHeld(int virtualKey) const override;
    uint32_t TickMs() const override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool ModalDialogOpen() const override;
    void RepaintWindow(const Rect& windowRect) override;
    void ViewChanged() override;
    void LayersChanged() override;
    void BrushChanged() override;
    void ShowHint(int textId) override;
    void ShowStatusText(const std::string& text) override;
    void SetCursorShape(PointerCursor cursor) override;
    void Undo() override;
    void TextPlacingStarted() override;
    Progress* StatusProgress() override;
    void ProgressDone() override;
    bool AskScaleRotate(ScaleRotatePreview& preview, double& scale, double& angle) override;
    void CanvasResized() override;

    // EditObserver: canvasImage was recomposed over the box.
    void CanvasChanged(const Box& canvasBox, bool showNow) override;
    void EditFinished(int layerIndex) override;
    // MessageSink
    void ShowMessage(int textId) override;

signals:
    void ViewUpdated();  // zoom, angle, scroll or size changed: scroll bars and status

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void NoteModifiers(Qt::KeyboardModifiers mods);
    static int ButtonOf(Qt::MouseButton button);

    Application& app_;
    MainWindow& window_;
    KeyboardState keys_;
    std::unique_ptr<Progress> statusProgress_;  // over the status bar's progress bar
    Qt::KeyboardModifiers mods_;
    ViewPoint lastPos_;
    std::function<uint32_t()> clock_;
    DrawCursor drawCursor_;
};

}  // namespace nibora::ui
