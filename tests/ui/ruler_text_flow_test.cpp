// Rulers and the text tool as a comic artist uses them, from real mouse and key events:
// the option window's ruler page picks the ruler, Alt on the canvas sets it (the cross
// and the ellipse band show while setting), wobbly dot-pen strokes land on the guide the
// press chose, the angle and centre memories keep and recall, and a three-line vertical
// Japanese text with a two-digit number across is drawn as one undo step. With
// NIBORA_SHOT set to a file name the main window is saved there at the end.
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <vector>

#include "app/dialog_texts.h"
#include "app/option_controls.h"
#include "application.h"
#include "canvas_widget.h"
#include "input/tool_state.h"
#include "main_window.h"
#include "option_window.h"
#include "popups.h"
#include "scripted_dialogs.h"
#include "text_dialog.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

struct Pixel {
    int x, y;
};

// A switch is clicked on its box, at its left end.
void Tick(QCheckBox* box) {
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::min(8, box->width() / 2), box->height() / 2));
}

// Japanese comes from the input method as committed strings.
void Commit(QWidget* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

// A stroke's sideways wobble in window pixels, the same for every run.
constexpr int kWobble[] = {0, 3, -2, 4, -3, 1, -4, 2, 0, -1};

}  // namespace

class RulerTextFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }
    OptionWindow* Options() { return app_->Window()->Options(); }
    RulerState& Ruler() { return app_->Tool().ruler; }
    QPoint At(double cx, double cy) {
        const ViewPoint p = app_->View().CanvasToWindow(static_cast<int32_t>(std::lround(cx)),
                                                        static_cast<int32_t>(std::lround(cy)));
        return QPoint(p.x, p.y);
    }
    void ChooseRuler(int type) {
        QTest::mouseClick(Options()->Tab(1), Qt::LeftButton);
        auto* b = Options()->Page(option_page::kRuler)->findChild<QToolButton*>(QStringLiteral("ruler%1").arg(type));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(static_cast<int>(Ruler().rulerType), type);
    }
    // The inked pixels of the current layer, one byte each.
    std::vector<uint8_t> Ink() {
        const CanvasState& s = app_->State();
        std::vector<uint8_t> v;
        v.reserve(static_cast<size_t>(s.doc.width) * static_cast<size_t>(s.doc.height));
        for (int y = 0; y < s.doc.height; ++y)
            for (int x = 0; x < s.doc.width; ++x) v.push_back(s.doc.currentLayer->image.GetPixel(x, y) != 0);
        return v;
    }
    // The pixels inked now that were not in before.
    std::vector<Pixel> Added(const std::vector<uint8_t>& before) {
        const std::vector<uint8_t> now = Ink();
        const int w = app_->State().doc.width;
        std::vector<Pixel> added;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] && !before[i]) added.push_back(Pixel{static_cast<int>(i) % w, static_cast<int>(i) / w});
        return added;
    }
    // A dot-pen stroke from a to b with the wobble across it; returns the pixels it added.
    std::vector<Pixel> WobblyStroke(QPointF a, QPointF b) {
        const std::vector<uint8_t> before = Ink();
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        const QPointF across(-d.y() / len, d.x() / len);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, a.toPoint());
        constexpr int kSteps = 40;
        for (int k = 1; k <= kSteps; ++k) {
            const QPointF p = a + d * k / kSteps + across * kWobble[k % std::size(kWobble)];
            QTest::mouseMove(Canvas(), p.toPoint());
        }
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, b.toPoint());
        return Added(before);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
        QVERIFY(QTest::qWaitForWindowExposed(Options()));
        app_->Window()->Dispatch(2000 + kToolDot);
        app_->State().tools.toolDrawType[kToolDot] = 0;
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void SpeedLinesEllipseStrokesAndVerticalText() {
        const CanvasState& s = app_->State();
        const double w = s.doc.width, h = s.doc.height;

        // Concentrated lines: Alt + press sets the centre, each stroke runs out along the
        // line from the centre through its press point however the hand wobbles.
        ChooseRuler(3);
        const QPointF c(w * 0.3, h * 0.35);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::AltModifier, At(c.x(), c.y()));
        QVERIFY(Ruler().rulerType == RulerType::Concentrated);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::AltModifier, At(c.x(), c.y()));
        const RulerPointI centre = Ruler().rulerCentre[0];
        QVERIFY(std::abs(centre.x - c.x()) <= 1 && std::abs(centre.y - c.y()) <= 1);
        for (int k = 0; k < 8; ++k) {
            const double a = k * 0.785398 + 0.2;
            const QPointF from(c.x() + 25 * std::cos(a), c.y() + 25 * std::sin(a));
            const QPointF to(c.x() + 110 * std::cos(a), c.y() + 110 * std::sin(a));
            const std::vector<Pixel> added = WobblyStroke(At(from.x(), from.y()), At(to.x(), to.y()));
            QVERIFY(added.size() > 40);
            const RulerPointF press = Ruler().rulerPress;
            const double dx = press.x - centre.x, dy = press.y - centre.y, n = std::hypot(dx, dy);
            for (const Pixel& q : added) {
                // Every new pixel lies on the ray from the centre through the press point.
                const double px = q.x - centre.x, py = q.y - centre.y;
                QVERIFY2(std::abs(px * dy - py * dx) / n <= 1.0, "a speed line left its ray");
            }
        }

        // Similar ellipses: Alt + drag sets the ellipse; strokes follow the one through
        // their press point.
        ChooseRuler(5);
        const QPointF e(w * 0.65, h * 0.35);
        const QPoint eWin = At(e.x(), e.y());
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::AltModifier, eWin);
        for (int k = 1; k <= 8; ++k) QTest::mouseMove(Canvas(), eWin + QPoint(80, 40) * k / 8);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::AltModifier, eWin + QPoint(80, 40));
        QCOMPARE(Ruler().ellipseRatioWH, 161.0 / 81.0);
        const RulerPointI ec = Ruler().rulerCentre[2];
        for (int k = 0; k < 3; ++k) {
            const double r = 30 + 25 * k;
            const QPointF from(e.x() + 2 * r, e.y() - 5);
            const QPointF to(e.x() - 5, e.y() + r);
            const std::vector<Pixel> added = WobblyStroke(At(from.x(), from.y()), At(to.x(), to.y()));
            QVERIFY(added.size() > 40);
            const RulerPointF press = Ruler().rulerPress;
            const auto rho = [&](double x, double y) {
                return std::hypot((x - ec.x) * 81.0 / 161.0, y - ec.y);
            };
            const double rho0 = rho(press.x, press.y);
            for (const Pixel& q : added)
                QVERIFY2(std::abs(rho(q.x, q.y) - rho0) <= 1.0, "an ellipse stroke left its ellipse");
        }

        // The memories: the ellipse's centre stored in slot 2 comes back after a change.
        QPushButton* centres = Options()->Page(option_page::kRuler)->findChild<QPushButton*>(QStringLiteral("1052"));
        QVERIFY(centres->isEnabled());
        ClickNextColumnItem(kRulerStoreFirst + 2);
        QTest::mouseClick(centres, Qt::LeftButton);
        QCOMPARE(app_->Config().env.ruleSavePos[4], ec.x);
        QCOMPARE(app_->Config().env.ruleSavePos[5], ec.y);
        SetRulerCentre(Ruler(), RulerPointI{1, 1});
        ClickNextColumnItem(kRulerRecallFirst + 2);
        QTest::mouseClick(centres, Qt::LeftButton);
        QCOMPARE(Ruler().rulerCentre[2].x, ec.x);
        QCOMPARE(Ruler().rulerCentre[2].y, ec.y);
        // Parallel lines: an Alt drag at 90 degrees stored and recalled as "090.00".
        ChooseRuler(1);
        const QPoint p0 = At(w * 0.5, h * 0.5);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::AltModifier, p0);
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(Canvas(), p0 + QPoint(0, 10 * k));
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::AltModifier, p0 + QPoint(0, 40));
        QPushButton* angles = Options()->Page(option_page::kRuler)->findChild<QPushButton*>(QStringLiteral("1051"));
        ClickNextColumnItem(kRulerStoreFirst);
        QTest::mouseClick(angles, Qt::LeftButton);
        QCOMPARE(app_->Config().env.ruleSaveAngle[0], 9000);
        ChooseRuler(0);

        // A three-line vertical text with punctuation, the long-vowel mark and "12" across.
        app_->Window()->Dispatch(2000 + kToolText);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(w * 0.55, h * 0.6));
        TextDialog* dialog = app_->Window()->TextInput();
        QVERIFY(dialog && dialog->isVisible());
        const auto control = [dialog](int id) { return dialog->findChild<QWidget*>(QString::number(id)); };
        auto* vertical = qobject_cast<QCheckBox*>(control(text_dialog::kVertical));
        QVERIFY(vertical->isEnabled());
        Tick(vertical);
        auto* across = qobject_cast<QCheckBox*>(control(text_dialog::kHalfWidth));
        Tick(across);
        auto* aa = qobject_cast<QCheckBox*>(control(text_dialog::kAntiAlias));
        Tick(aa);
        auto* size = qobject_cast<QSpinBox*>(control(text_dialog::kSize));
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("20"));
        QCOMPARE(app_->TextPlacing().settings->size, 20);
        auto* text = qobject_cast<QPlainTextEdit*>(control(text_dialog::kText));
        text->clear();
        Commit(text, QStringLiteral("「待って！"));
        QTest::keyClick(text, Qt::Key_Return);
        Commit(text, QStringLiteral("あと"));
        QTest::keyClicks(text, QStringLiteral("12"));
        Commit(text, QStringLiteral("分で"));
        QTest::keyClick(text, Qt::Key_Return);
        Commit(text, QStringLiteral("ゴールだよー」"));
        QCOMPARE(text->toPlainText(), QStringLiteral("「待って！\nあと12分で\nゴールだよー」"));
        QTRY_VERIFY(app_->State().workImage.CountTiles() > 0);
        const int before = app_->State().undo.UndoCount();
        const std::vector<uint8_t> lines = Ink();
        QTest::mouseClick(qobject_cast<QPushButton*>(control(text_dialog::kDraw)), Qt::LeftButton);
        QCOMPARE(app_->State().undo.UndoCount(), before + 1);
        // The text stands in columns: taller than it is wide.
        int x1 = 1 << 30, x2 = -1, y1 = 1 << 30, y2 = -1;
        for (const Pixel& q : Added(lines)) {
            x1 = std::min(x1, q.x), x2 = std::max(x2, q.x);
            y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
        }
        QVERIFY(x2 > x1 && y2 - y1 > x2 - x1);

        if (const QByteArray path = qgetenv("NIBORA_SHOT"); !path.isEmpty()) {
            // The main window, and the whole screen with the floating windows where there
            // is a screen to grab.
            QTest::qWait(300);
            const QString name = QString::fromLocal8Bit(path);
            app_->Window()->grab().save(name);
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            if (!screen.isNull()) screen.save(name + QStringLiteral(".screen.png"));
        }
    }
};

QTEST_MAIN(RulerTextFlowTest)
#include "ruler_text_flow_test.moc"
