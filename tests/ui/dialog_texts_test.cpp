// The program's dialogs take their caption and labels from the chosen language, by
// dialog and control id, and go back to the built-in texts with the default language.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "application.h"
#include "dialogs.h"
#include "main_window.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// The caption and the texts of the labels named by ids of the next modal dialog, which
// is then cancelled.
struct Seen {
    QString caption;
    QStringList labels;
};

// Arm this before the call that opens the dialog, since that call does not return until the dialog
// closes. seen is filled by reference and must still exist then; the ids are copied.
void InspectNextDialog(Seen& seen, const QStringList& labelIds) {
    QTimer::singleShot(0, [&seen, labelIds] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no dialog up, seen stays empty and the caller's comparison fails.
        if (!dialog) return;
        seen.caption = dialog->windowTitle();
        for (const QString& id : labelIds) {
            const QLabel* label = dialog->findChild<QLabel*>(id);
            // A placeholder keeps the later labels at their positions, so the comparison shows
            // which id is missing.
            seen.labels << (label ? label->text() : QStringLiteral("<none>"));
        }
        // Rejecting lets the blocked call return; the test then expects no image settings and an
        // empty path.
        dialog->reject();
    });
}

}  // namespace

class DialogTextsTest : public QObject {
    Q_OBJECT

private slots:
    void DialogsFollowTheLanguage() {
        QTemporaryDir dir;
        Application::Options options;
        options.configDir = dir.path().toStdString();
        options.dataDir = std::filesystem::path(NIBORA_TEST_DATA_DIR) / ".." / ".." / "data";
        options.jobPauses = false;
        Application app(options);
        QVERIFY(app.StartUp(QStringList{QStringLiteral("nibora2")}));

        struct Case {
            const char* language;
            QString caption;
            QStringList newImage;
            QStringList save;
        };
        // English comes before the default on purpose: the second pass then has to undo a language
        // that was really in use.
        const Case cases[] = {
            {"en", QStringLiteral("New Image"), {QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("DPI")},
             {QStringLiteral("PNG compression [0-9]"), QStringLiteral("JPEG quality [1-100]")}},
            {"", QStringLiteral("新規作成"), {QStringLiteral("幅"), QStringLiteral("高さ"), QStringLiteral("DPI")},
             {QStringLiteral("PNG圧縮率 [0-9]"), QStringLiteral("JPEG品質 [1-100]")}},
        };
        for (const Case& c : cases) {
            app.ChooseLanguage(c.language);
            Seen seen;
            InspectNextDialog(seen, {QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("1103")});
            QVERIFY(!app.Ui().AskNewImage(app.Window(), app.Config()));
            QCOMPARE(seen.caption, c.caption);
            QCOMPARE(seen.labels, c.newImage);

            // A fresh record, because labels are appended to the list and would follow those of
            // the first dialog.
            Seen saveSeen;
            // Ids 1101 and 1102 were Width and Height in the dialog before and are the two quality
            // labels here, so a lookup by control id alone would give the wrong texts.
            InspectNextDialog(saveSeen, {QStringLiteral("1101"), QStringLiteral("1102")});
            int level = 6, quality = 85;
            QVERIFY(app.Ui()
                        .AskSavePath(app.Window(), QStringLiteral("NBD (*.nbd)"), QStringLiteral("nbd"), dir.path(),
                                     QString(), &level, &quality)
                        .isEmpty());
            QCOMPARE(saveSeen.labels, c.save);
        }
    }
};

QTEST_MAIN(DialogTextsTest)
#include "dialog_texts_test.moc"
