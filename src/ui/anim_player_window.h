#pragma once
// The animation test player: a small tool window that plays the frames of the layer stack
// in white and black at the chosen rate, over the range chosen around the current layer,
// until any key, its menu or its close box ends it. The main window is blocked meanwhile,
// so the document cannot change under the playback thread.
#include <QWidget>
#include <memory>

#include "anim/playback_thread.h"
#include "anim/player.h"

class QAction;
class QMenuBar;

namespace nibora::ui {

class Application;

class AnimPlayerWindow : public QWidget {
    Q_OBJECT
public:
    // Opens and shows the player; null (after the out-of-memory message) when its images
    // cannot be made. The window deletes itself when closed.
    static AnimPlayerWindow* Open(Application& app, QWidget* owner);
    ~AnimPlayerWindow() override;

    const AnimPlayer& Player() const { return player_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    AnimPlayerWindow(Application& app, QWidget* owner);
    void BuildMenu();
    void UpdateChecks();
    void StartPlayback();
    // The playback thread handed back its stop code: restart (2) or close (1).
    void PlaybackStopped(int code);
    void Restart(uint32_t newOptions);

    Application& app_;
    AnimPlayer player_;
    PlaybackThread thread_;
    QMenuBar* menu_ = nullptr;
    bool closing_ = false;
};

}  // namespace nibora::ui
