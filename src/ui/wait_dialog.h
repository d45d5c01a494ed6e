#pragma once
// Modal "wait..." dialog that runs a background job on a worker thread and shows its
// progress. It has no cancel: Escape and the close button do nothing while the job runs.
#include <QDialog>
#include <functional>
#include <memory>
#include <thread>

#include "app/job.h"
#include "util/progress.h"

class QProgressBar;

namespace nibora::ui {

class WaitDialog : public QDialog {
    Q_OBJECT
public:
    using Job = nibora::Job;

    // Shows the dialog modally, on top of owner's window, runs job on a worker thread and
    // returns its result once the job has finished and the dialog has closed; owner's
    // window is then brought to the front.
    static int Run(QWidget* owner, Job job);

    QProgressBar* Bar() const { return bar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}
    void showEvent(QShowEvent* event) override;

private:
    WaitDialog(QWidget* owner, Job job);
    ~WaitDialog() override;
    void Finish(int result);

    Job job_;
    QProgressBar* bar_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
    std::unique_ptr<nibora::Progress> progress_;  // outlives the worker (joined first)
    std::thread worker_;
};

}  // namespace nibora::ui
