#include "wait_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace nibora::ui {

namespace {

// Forwards the job's progress reports to the bar on the interface thread. Reports are
// delivered synchronously, so the bar shows every step the job makes.
class BarProgress final : public nibora::Progress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void SetRange(int maximum) override {
        Post([this, maximum] { bar_->setRange(0, maximum); });
    }
    void SetPosition(int position) override {
        position_ = position;
        Post([this, position] { bar_->setValue(position); });
    }
    void SetStep(int step) override { step_ = step; }
    void Step() override {
        position_ += step_;
        const int p = position_;
        Post([this, p] { bar_->setValue(p); });
    }

private:
    void Post(std::function<void()> f) {
        if (QThread::currentThread() == bar_->thread()) {
            f();
        } else {
            QMetaObject::invokeMethod(bar_, std::move(f), Qt::BlockingQueuedConnection);
        }
    }
    QProgressBar* bar_;
    int position_ = 0;
    int step_ = 1;
};

}  // namespace

WaitDialog::WaitDialog(QWidget* owner, Job job) : QDialog(owner ? owner->window() : nullptr), job_(std::move(job)) {
    setWindowTitle(QStringLiteral("wait..."));
    // A caption without a close box, kept above the owner's window (topmost) until the
    // job is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("1001"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(bar_);
    resize(260, 40);
}

void WaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    // The worker touches the document while the modal dialog keeps every command away.
    progress_ = std::make_unique<BarProgress>(bar_);
    worker_ = StartJobThread(job_, *progress_, [this](int result) {
        QMetaObject::invokeMethod(this, [this, result] { Finish(result); }, Qt::QueuedConnection);
    });
}

WaitDialog::~WaitDialog() {
    if (worker_.joinable()) worker_.join();
}

void WaitDialog::Finish(int result) {
    finished_ = true;
    done(result);
}

// Keys end nowhere while the job runs: not Escape, and not the main window behind.
void WaitDialog::keyPressEvent(QKeyEvent* event) { event->accept(); }

void WaitDialog::closeEvent(QCloseEvent* event) {
    if (!finished_) event->ignore();
}

int WaitDialog::Run(QWidget* owner, Job job) {
    WaitDialog dialog(owner, std::move(job));
    const int result = dialog.exec();
    if (owner) owner->window()->activateWindow();
    return result;
}

}  // namespace nibora::ui
