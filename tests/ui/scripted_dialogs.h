#pragma once
// The program's questions answered by the test: file names, yes/no, the layer settings;
// errors and warnings collected.
#include <QMessageBox>
#include <QStringList>
#include <optional>

#include "dialogs.h"

namespace nibora::ui {

class ScriptedDialogs : public Dialogs {
public:
    QString openPath, savePath;  // empty: the dialog is cancelled
    int answer = QMessageBox::No;
    QStringList errors;
    int questions = 0;
    int saveAsks = 0;
    std::optional<LayerSettings> layerSettings;  // none: the layer settings dialog is cancelled
    int layerSettingsAsks = 0;

    QString AskOpenPath(QWidget*, const QString&, const QString&) override { return openPath; }
    QString AskSavePath(QWidget*, const QString&, const QString&, const QString&, const QString&, int*,
                        int*) override {
        ++saveAsks;
        return savePath;
    }
    int Question(QWidget*, const QString&, bool) override {
        ++questions;
        return answer;
    }
    void Error(QWidget*, const QString& text) override { errors << text; }
    void Warning(QWidget*, const QString& text) override { errors << text; }
    bool AskLayerSettings(QWidget*, LayerSettings& settings, std::array<uint32_t, 24>&) override {
        ++layerSettingsAsks;
        if (!layerSettings) return false;
        settings = *layerSettings;
        return true;
    }
};

}  // namespace nibora::ui
