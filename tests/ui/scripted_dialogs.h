#pragma once
// The program's questions answered by the test (file names, yes/no, the layer settings;
// errors and warnings collected), and the program started with them.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "application.h"
#include "dialogs.h"

namespace nibora::ui {

class ScriptedDialogs : public Dialogs {
public:
    QString openPath, savePath;  // empty: the dialog is cancelled
    int answer = QMessageBox::No;
    QStringList errors;
    int questions = 0;
    int saveAsks = 0;
    QString saveSuffix;  // the last save dialog's default extension
    // Edits the layer settings as OK would; none: the dialog is cancelled.
    std::function<void(LayerSettings&)> layerSettings;
    int layerSettingsAsks = 0;
    // The colour chooser's answer (none: cancelled) and the text dialogs' answers in
    // order (none left: cancelled).
    std::optional<uint32_t> colour;
    QStringList texts;
    // The merged-PSD mode chosen (false: the dialog is cancelled), and what it was shown.
    bool mergedPsdAnswer = true, mergedPsdEightBit = true, mergedPsdShown = false;
    int mergedPsdAsks = 0;

    // Edit the export options as OK would; none: the dialog is cancelled.
    std::function<void(AnimGifOptions&)> animGif;
    std::function<void(NumberedOutputOptions&)> numberedOutput;

    QString AskOpenPath(QWidget*, const QString&, const QString&) override { return openPath; }
    QString AskSavePath(QWidget*, const QString&, const QString& suffix, const QString&, const QString&, int*,
                        int*) override {
        ++saveAsks;
        saveSuffix = suffix;
        return savePath;
    }
    int Question(QWidget*, const QString&, bool) override {
        ++questions;
        return answer;
    }
    void Error(QWidget*, const QString& text) override { errors << text; }
    void Warning(QWidget*, const QString& text) override { errors << text; }
    bool AskMergedPsd(QWidget*, bool& eightBit) override {
        ++mergedPsdAsks;
        mergedPsdShown = eightBit;
        eightBit = mergedPsdEightBit;
        return mergedPsdAnswer;
    }
    bool AskLayerSettings(QWidget*, LayerSettings& settings, std::array<uint32_t, 24>&) override {
        ++layerSettingsAsks;
        if (!layerSettings) return false;
        layerSettings(settings);
        return true;
    }
    bool AskColour(QWidget*, uint32_t& rgb) override {
        if (!colour) return false;
        rgb = *colour;
        return true;
    }
    bool AskText(QWidget*, int, QString& text) override {
        if (texts.isEmpty()) return false;
        text = texts.takeFirst();
        return true;
    }
    bool AskAnimGif(QWidget*, AnimGifOptions& options, int, int) override {
        if (!animGif) return false;
        animGif(options);
        return true;
    }
    bool AskNumberedOutput(QWidget*, NumberedOutputOptions& options, const QStringList&, const QString&) override {
        if (!numberedOutput) return false;
        numberedOutput(options);
        return true;
    }
};

// The program started on a settings folder of the test's with scripted dialogs and without
// the file jobs' pauses; dataDir is searched first for the data files; prepare sets the
// answers to questions asked during start-up. Null when start-up failed.
inline std::unique_ptr<Application> StartScripted(const QString& configDir, ScriptedDialogs*& dialogs,
                                                  const QString& dataDir = QString(),
                                                  const std::function<void(ScriptedDialogs&)>& prepare = {}) {
    Application::Options options;
    options.configDir = configDir.toStdString();
    options.dataDir = dataDir.toStdString();
    options.jobPauses = false;
    auto app = std::make_unique<Application>(options);
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    if (prepare) prepare(*scripted);
    app->SetDialogs(std::move(scripted));
    if (!app->StartUp(QStringList{QStringLiteral("nibora2")})) return nullptr;
    return app;
}

}  // namespace nibora::ui
