// Time from a pointer move to the painted frame while drawing a brush stroke on a
// 4000 x 4000 canvas shown at 400 % rotated 30 degrees. Each move is sent to the real
// canvas widget as a mouse event; the widget then paints synchronously, so the time
// covers the stroke step, the recomposition, the rotated render and the paint.
// Run: QT_QPA_PLATFORM=offscreen build/bench/nibora_stroke_latency
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "doc/document_ops.h"
#include "application.h"
#include "canvas_widget.h"
#include "main_window.h"
#include "view/view_commands.h"

using namespace nibora;
using namespace nibora::ui;

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    Application::Options options;
    options.configDir = dir.path().toStdString();
    Application app(options);
    if (!app.StartUp(QStringList{QStringLiteral("nibora2")})) return 1;
    MainWindow* window = app.Window();
    window->resize(1600, 1000);
    QApplication::processEvents();
    CanvasState& s = app.State();
    if (!NewCanvas(s, 4000, 4000, 96, true)) return 1;
    window->RefreshDocument(nullptr);
    CanvasWidget* canvas = window->Canvas();
    SetZoom(app.View(), s.canvasImage, 400, true, true);
    SetAngle(app.View(), s.canvasImage, 3000, true, true);
    canvas->repaint();

    // A recorded-style stroke: a wavy line across the window, one sample per 3 pixels.
    std::vector<QPointF> samples;
    const double w = canvas->doc.width(), h = canvas->doc.height();
    for (int i = 0; i < 300; ++i) {
        const double t = i / 299.0;
        samples.emplace_back(w * (0.1 + 0.8 * t), h * (0.5 + 0.25 * std::sin(t * 9.0)));
    }
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent ev(type, p, canvas->mapToGlobal(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(canvas, &ev);
    };
    std::vector<double> times;
    send(QEvent::MouseButtonPress, samples[0], Qt::LeftButton, Qt::LeftButton);
    canvas->repaint();
    for (size_t i = 1; i < samples.size(); ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        send(QEvent::MouseMove, samples[i], Qt::NoButton, Qt::LeftButton);
        canvas->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    send(QEvent::MouseButtonRelease, samples.back(), Qt::LeftButton, Qt::NoButton);
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    std::printf("pointer move to painted frame, %zu moves, 4000x4000 canvas at 400%% rotated 30 degrees,"
                " %dx%d window\n", n, canvas->doc.width(), canvas->doc.height());
    std::printf("tiles drawn: %d\n", s.doc.currentLayer->image.CountTiles());
    std::printf("median %.2f ms, p90 %.2f ms, max %.2f ms\n", times[n / 2], times[n * 9 / 10], times[n - 1]);
    app.State().undo.modified = 0;
    return 0;
}
