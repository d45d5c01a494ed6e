#include "anim_player_window.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <functional>
#include <QVBoxLayout>

#include "app/menu_model.h"
#include "application.h"
#include "rgb_image_view.h"

namespace nibora::ui {

namespace {

constexpr int kTitleText = 40106;
constexpr int kNoMemoryText = 41005;

}  // namespace

AnimPlayerWindow* AnimPlayerWindow::Open(Application& app, QWidget* owner) {
    auto* window = new AnimPlayerWindow(app, owner);
    if (!window->player_.Open(app.State().doc)) {
        delete window;
        app.ShowError(kNoMemoryText);
        return nullptr;
    }
    window->show();
    window->StartPlayback();
    return window;
}

AnimPlayerWindow::AnimPlayerWindow(Application& app, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      app_(app) {
    setObjectName(QStringLiteral("AnimationTest"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(app.Text(kTitleText));
    BuildMenu();
}

AnimPlayerWindow::~AnimPlayerWindow() {
    thread_.RequestStop(1);
    thread_.Join();
}

void AnimPlayerWindow::BuildMenu() {
    menu_ = new QMenuBar(this);
    const std::vector<MenuItem> bar = nibora::BuildMenu(kPlayerMenu);
    std::function<void(QMenu*, const std::vector<MenuItem>&)> add = [&](QMenu* menu,
                                                                         const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            const QString text =
                QString::fromStdString(std::string(MenuLabel(MenuItemText(app_.Texts(), kPlayerMenu, item))));
            if (item.kind == MenuItemKind::Separator) {
                menu->addSeparator();
            } else if (item.kind == MenuItemKind::Popup) {
                QMenu* sub = menu->addMenu(text);
                sub->setObjectName(QString::number(item.id));
                if (item.id == kPlayerFpsPopup) {
                    for (int fps = 1; fps <= 30; ++fps) {
                        QAction* a = sub->addAction(QString::number(fps));
                        a->setObjectName(QString::number(kPlayerFpsFirst + fps));
                        a->setCheckable(true);
                        connect(a, &QAction::triggered, this, [this, fps] {
                            Restart((app_.Config().anim.testOpt & ~0xFFu) | static_cast<uint32_t>(fps));
                        });
                    }
                }
                add(sub, item.items);
            } else {
                QAction* a = menu->addAction(text);
                a->setObjectName(QString::number(item.id));
                a->setCheckable(item.checkable);
                const int id = item.id;
                connect(a, &QAction::triggered, this, [this, id] {
                    const uint32_t opt = app_.Config().anim.testOpt;
                    if (id >= kPlayerRangeFirst && id <= kPlayerRangeFirst + 5) {
                        Restart((opt & ~0xFF00u) | (static_cast<uint32_t>(id - kPlayerRangeFirst) << 8));
                    } else if (id == kPlayerHalfSize) {
                        Restart(opt ^ (1u << 16));
                    } else if (id == kPlayerWaitBeforeLoop) {
                        // Takes effect at the next loop; the playback goes on.
                        app_.Config().anim.testOpt = opt ^ (1u << 17);
                        thread_.SetWaitBeforeLoop(PlayerOptions::FromBits(opt ^ (1u << 17)).waitBeforeLoop);
                        UpdateChecks();
                    } else if (id == kPlayerClose) {
                        close();
                    }
                });
            }
        }
    };
    for (const MenuItem& popup : bar) {
        QMenu* menu = menu_->addMenu(
            QString::fromStdString(std::string(MenuLabel(MenuItemText(app_.Texts(), kPlayerMenu, popup)))));
        menu->setObjectName(QString::number(popup.id));
        connect(menu, &QMenu::aboutToShow, this, &AnimPlayerWindow::UpdateChecks);
        add(menu, popup.items);
    }
}

void AnimPlayerWindow::UpdateChecks() {
    const PlayerOptions o = PlayerOptions::FromBits(app_.Config().anim.testOpt);
    for (QAction* a : menu_->findChildren<QAction*>()) {
        const int id = a->objectName().toInt();
        if (id > kPlayerFpsFirst && id <= kPlayerFpsFirst + 30) a->setChecked(id - kPlayerFpsFirst == o.fps);
        if (id >= kPlayerRangeFirst && id <= kPlayerRangeFirst + 5)
            a->setChecked(id - kPlayerRangeFirst == static_cast<int>(o.range));
        if (id == kPlayerHalfSize) a->setChecked(o.halfSize);
        if (id == kPlayerWaitBeforeLoop) a->setChecked(o.waitBeforeLoop);
    }
}

void AnimPlayerWindow::StartPlayback() {
    const PlayerOptions o = PlayerOptions::FromBits(app_.Config().anim.testOpt);
    player_.Restart(o);
    setFixedSize(player_.ClientWidth(), player_.ClientHeight() + menu_->sizeHint().height());
    UpdateChecks();
    update();
    thread_.SetWaitBeforeLoop(o.waitBeforeLoop);
    QPointer<AnimPlayerWindow> self(this);
    thread_.Start(
        player_, o.fps,
        [self] {
            QMetaObject::invokeMethod(
                self.data(), [self] { if (self) self->update(); }, Qt::QueuedConnection);
        },
        [self](int code) {
            QMetaObject::invokeMethod(
                self.data(), [self, code] { if (self) self->PlaybackStopped(code); }, Qt::QueuedConnection);
        });
}

void AnimPlayerWindow::Restart(uint32_t newOptions) {
    app_.Config().anim.testOpt = newOptions;
    thread_.RequestStop(2);
}

void AnimPlayerWindow::PlaybackStopped(int code) {
    thread_.Join();
    if (code == 2 && !closing_) {
        StartPlayback();
        return;
    }
    closing_ = true;
    close();
}

void AnimPlayerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = menu_->height();
    std::lock_guard lock(player_.ImageLock());
    const RgbImage& img = player_.Image();
    const QImage view = ImageOver(img);
    painter.drawImage(QPoint(0, top), view, QRect(0, 0, player_.ClientWidth(), player_.ClientHeight()));
}

void AnimPlayerWindow::keyPressEvent(QKeyEvent*) { close(); }

void AnimPlayerWindow::closeEvent(QCloseEvent* event) {
    if (thread_.Running()) {
        // The window goes once the thread has handed back its stop code.
        closing_ = true;
        thread_.RequestStop(1);
        event->ignore();
        return;
    }
    event->accept();
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

}  // namespace nibora::ui
