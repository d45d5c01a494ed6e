#pragma once
// Writes the open document aside every few minutes of changes (the AutoSaveMin setting)
// on a worker thread, and offers at start-up the drawing a run that ended without
// closing left behind.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/autosave.h"

namespace nibora::ui {

class Application;

class AutosaveController : public QObject {
    Q_OBJECT
public:
    explicit AutosaveController(Application& app);
    ~AutosaveController() override;  // waits for a write under way

    // Starts the checks (every few seconds: is an autosave due?).
    void Start();
    // Takes a snapshot now and writes it, waiting for the write; false when there was
    // nothing to write or it failed.
    bool SaveNow();
    // The user saved the document: the autosave and a recovered drawing are not needed.
    void DocumentSaved();
    // Asks whether to recover the drawing in file; yes opens it untitled and modified,
    // no removes the file.
    void OfferRecovery(const std::filesystem::path& file);

private:
    void Tick();
    bool StartWrite();
    void FinishWrite();

    Application& app_;
    QTimer timer_;
    AutosaveClock clock_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    bool ok_ = false;
    HistoryMark writing_;
};

}  // namespace nibora::ui
