/*
 * Paints small pictures with QPainter and hands them back as icons. Each public function binds its
 * indices into a lambda and gives it to Render, which runs it once per scale on a new pixmap with
 * an ink pen and no brush already set. The drawing functions pick a picture by index in a switch
 * and share a few helpers. Some helpers leave their own pen in the painter, so the order of pen,
 * brush and helper calls matters. No state outlives a call, and coordinates are logical units with
 * y growing downwards.
 */
#include "tool_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>
#include <functional>

namespace nibora::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kInk(0x20, 0x20, 0x20);
const QColor kBlue(0x2C, 0x6C, 0xC8);
const QColor kRed(0xC8, 0x3C, 0x3C);
const QColor kPaper(0xFA, 0xFA, 0xFA);

using Drawing = std::function<void(QPainter&)>;

// The picture drawn on a side x side logical square, at scales 1 and 2.
QIcon Render(int side, const Drawing& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(side * scale, side * scale);
        // With the ratio set before the painter starts, a drawing uses the same coordinates at
        // both scales: for side 20 the second pixmap has 40 x 40 pixels, yet x and y still run
        // from 0 to 20.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawings that set no pen rely on this one. The painter is new for each scale, so pens
        // and brushes changed by the first run do not reach the second.
        p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen Pen(const QColor& c, qreal w = 1.2, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(c, w, style, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the shaft, then two strokes back from the tip, using the unit vector u along the arrow and
// its normal n. From (10,10) to (10,2.5), u is (0,-1) and n is (1,0), so the head strokes end at
// (12.5,6) and (7.5,6).
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // Without a length there is no direction, and the division below would be by zero.
    if (len == 0) return;
    const QPointF u = d / len, n(-u.y(), u.x());
    p.drawLine(to, to - u * 3.5 + n * 2.5);
    p.drawLine(to, to - u * 3.5 - n * 2.5);
}

// The two variants mirror each other about x = 10: the left arrow ends at (5,9), the right one at
// (15,9). The blue pen stays set afterwards.
void CurvedArrow(QPainter& p, bool left) {
    QPainterPath path;
    if (left) {
        path.moveTo(15, 15);
        path.cubicTo(17, 7, 9, 4, 5, 9);
    } else {
        path.moveTo(5, 15);
        path.cubicTo(3, 7, 11, 4, 15, 9);
    }
    p.setPen(Pen(kBlue, 1.8));
    p.drawPath(path);
    const QPointF tip = left ? QPointF(5, 9) : QPointF(15, 9);
    // Mirrors the x offsets of the two head strokes, so that both point back along the curve.
    const qreal s = left ? 1 : -1;
    p.drawLine(tip, tip + QPointF(s * 0.5, -4));
    p.drawLine(tip, tip + QPointF(s * 4, 0.8));
}

// Fills the box with whatever brush is current and leaves the dashed pen set, so a caller that
// goes on with solid lines must set a pen again.
void DashedBox(QPainter& p, QRectF r) {
    p.setPen(Pen(kInk, 1, Qt::DashLine));
    p.drawRect(r);
}

// Draws one tool bar picture. Image 15 and numbers outside the cases draw nothing, which gives a
// fully transparent icon.
void Tool(QPainter& p, int image) {
    switch (image) {
        case 0: {  // brush
            p.setPen(Pen(QColor(0x8A, 0x5A, 0x2A), 2.2));
            p.drawLine(QPointF(16, 3), QPointF(9, 11));
            QPainterPath tip;
            tip.moveTo(9, 10);
            tip.cubicTo(5, 11, 6, 15, 3, 17);
            tip.cubicTo(8, 17, 11, 15, 11, 12);
            p.setPen(Pen(kInk, 1));
            // The path is left open; filling closes it with a straight edge from (11,12) back to
            // (9,10).
            p.setBrush(kInk);
            p.drawPath(tip);
            break;
        }
        case 1:  // dot pen: a staircase of pixels
            // Five 3 x 3 squares from (3,15) up to (15,3), touching at their corners. fillRect
            // ignores the pen, so they get no outline.
            for (int i = 0; i < 5; ++i) p.fillRect(QRectF(3 + 3 * i, 15 - 3 * i, 3, 3), kInk);
            break;
        case 2:  // shape fill
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, 5, 9, 9));
            p.drawEllipse(QRectF(9, 8, 8, 8));
            break;
        case 3:  // shape eraser
            // Set before DashedBox, which paints its inside with the current brush.
            p.setBrush(kPaper);
            DashedBox(p, QRectF(3, 5, 12, 10));
            p.setPen(Pen(kRed, 1.6));
            p.drawLine(QPointF(6, 8), QPointF(12, 14));
            p.drawLine(QPointF(12, 8), QPointF(6, 14));
            break;
        case 4: {  // fill: a bucket and a drop
            QPolygonF bucket({{4, 8}, {12, 4}, {16, 11}, {8, 15}});
            p.setBrush(kPaper);
            p.drawPolygon(bucket);
            p.setBrush(kBlue);
            // The pen takes the fill colour so that the drop gets no dark outline.
            p.setPen(Pen(kBlue));
            p.drawEllipse(QRectF(14, 13, 3.5, 4.5));
            break;
        }
        case 5: {  // opaque-range eraser
            p.setBrush(QColor(0xF0, 0xA0, 0xB0));
            QPolygonF block({{3, 12}, {10, 5}, {17, 10}, {10, 17}});
            p.drawPolygon(block);
            // Joins the midpoints of two opposite edges of the block, (6.5,8.5) and (13.5,13.5).
            p.drawLine(QPointF(6.5, 8.5), QPointF(13.5, 13.5));
            break;
        }
        case 6: {  // closed-area fill: a closed outline, filled
            QPainterPath path;
            path.moveTo(4, 10);
            path.cubicTo(3, 3, 15, 2, 16, 8);
            path.cubicTo(17, 15, 8, 18, 4, 10);
            p.setBrush(QColor(0x9C, 0xC4, 0xEC));
            p.drawPath(path);
            break;
        }
        case 7: {  // gradation
            // The gradient runs over the same x range, 3 to 17, as the rectangle below, so both
            // end colours are reached exactly at its edges.
            QLinearGradient g(3, 0, 17, 0);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, kInk);
            p.setBrush(g);
            p.drawRect(QRectF(3, 5, 14, 10));
            break;
        }
        case 8: {  // text
            QFont f = p.font();
            // A pixel size is measured in the logical square, so the letter keeps its proportion
            // to the picture whatever the screen's font resolution is.
            f.setPixelSize(15);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
            break;
        }
        case 9:  // measure: a ruler with ticks
            p.setBrush(QColor(0xF2, 0xD4, 0x7A));
            p.drawRect(QRectF(2, 7, 16, 6));
            // Ticks stand at x = 4, 7, 10, 13 and 16; odd positions reach down to y = 10 and even
            // ones to 9, so long and short ticks alternate.
            for (int x = 4; x <= 16; x += 3) p.drawLine(QPointF(x, 7), QPointF(x, x % 2 ? 10 : 9));
            break;
        case 10:  // move: four arrows
            Arrow(p, {10, 10}, {10, 2.5});
            Arrow(p, {10, 10}, {10, 17.5});
            Arrow(p, {10, 10}, {2.5, 10});
            Arrow(p, {10, 10}, {17.5, 10});
            break;
        case 11: {  // rotate canvas
            p.setPen(Pen(kInk, 1.6));
            // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The
            // arc runs from 60 to 340 degrees, and the arrow below sits in the gap at the right.
            p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 280 * 16);
            Arrow(p, {14, 3.5}, {15.5, 6.5});
            break;
        }
        case 12:  // rectangle edit: a box with handles
            DashedBox(p, QRectF(4, 4, 12, 12));
            // Each handle is a 3 x 3 square centred on a corner of the box, hence the offset of
            // 1.5.
            for (QPointF c : {QPointF(4, 4), QPointF(16, 4), QPointF(4, 16), QPointF(16, 16)})
                p.fillRect(QRectF(c.x() - 1.5, c.y() - 1.5, 3, 3), kBlue);
            break;
        case 13:  // selection
            DashedBox(p, QRectF(3, 5, 14, 10));
            break;
        case 14: {  // eyedropper
            p.setPen(Pen(kInk, 2.2));
            p.drawLine(QPointF(5, 15), QPointF(13, 7));
            p.setPen(Pen(kInk, 3.2));
            p.drawLine(QPointF(13, 7), QPointF(16, 4));
            p.fillRect(QRectF(3, 15, 2.5, 2.5), kBlue);
            break;
        }
        case 15:  // placeholder
            break;
        case 16:
        case 17:
            // Image 16 gets the arrow to the left, 17 the one to the right.
            CurvedArrow(p, image == 16);
            break;
        case 18: {  // mirror view
            p.setBrush(kBlue);
            // The two triangles mirror each other about the dashed line at x = 10: 9 and 2 on one
            // side become 11 and 18 on the other.
            p.drawPolygon(QPolygonF({{9, 4}, {9, 16}, {2, 16}}));
            p.setBrush(kPaper);
            p.drawPolygon(QPolygonF({{11, 4}, {11, 16}, {18, 16}}));
            p.setPen(Pen(kInk, 1, Qt::DashLine));
            p.drawLine(QPointF(10, 2), QPointF(10, 18));
            break;
        }
        case 19:  // animation: a film strip
            p.setBrush(kInk);
            p.drawRect(QRectF(2, 5, 16, 10));
            // Five holes, at x = 3, 6, 9, 12 and 15, along both the upper and the lower edge of
            // the strip.
            for (int x = 3; x < 18; x += 3) {
                p.fillRect(QRectF(x, 6, 1.5, 1.5), Qt::white);
                p.fillRect(QRectF(x, 12.5, 1.5, 1.5), Qt::white);
            }
            p.fillRect(QRectF(5, 8.5, 4, 3), kPaper);
            p.fillRect(QRectF(11, 8.5, 4, 3), kPaper);
            break;
        default:
            break;
    }
}

// Draws a closed outline, as the last curve returns to (4,12). Pen and brush are the caller's, so
// the shape comes out filled when a brush is set.
void FreeHandOutline(QPainter& p) {
    QPainterPath path;
    path.moveTo(4, 12);
    path.cubicTo(2, 4, 12, 2, 15, 6);
    path.cubicTo(18, 10, 14, 17, 9, 15);
    path.cubicTo(6, 14, 6, 13, 4, 12);
    p.drawPath(path);
}

// Draws button i of a sub-type bar. Bars 0 to 3 are handled in turn and return; any other bar
// number falls through to the rectangle edit pictures at the end.
void SubType(QPainter& p, int bar, int i) {
    const bool filled = bar == 1 || bar == 2;
    if (filled) p.setBrush(bar == 1 ? kBlue : QColor(0x9C, 0xC4, 0xEC));
    if (bar == 0) {
        switch (i) {
            case 0: {
                QPainterPath path;
                path.moveTo(3, 14);
                path.cubicTo(6, 2, 10, 18, 17, 5);
                p.drawPath(path);
                break;
            }
            case 1: p.drawLine(QPointF(3, 16), QPointF(17, 4)); break;
            case 2: p.drawRect(QRectF(4, 5, 12, 10)); break;
            case 3: p.drawEllipse(QRectF(3, 5, 14, 10)); break;
            case 4: p.drawPolyline(QPolygonF({{3, 15}, {7, 5}, {12, 13}, {17, 4}})); break;
            case 5:
                // Eight rays, 45 degrees apart, from radius 3 to radius 8 around (10,10). At 90
                // degrees the ray goes from (10,13) to (10,18).
                for (int a = 0; a < 360; a += 45) {
                    const qreal r = a * kPi / 180;
                    p.drawLine(QPointF(10 + 3 * std::cos(r), 10 + 3 * std::sin(r)),
                               QPointF(10 + 8 * std::cos(r), 10 + 8 * std::sin(r)));
                }
                break;
            case 6: {
                QPainterPath path;
                path.moveTo(3, 15);
                path.cubicTo(5, 2, 15, 2, 17, 15);
                p.drawPath(path);
                // The dotted lines join each end of the curve to its control point, (5,2) and
                // (15,2), so they must follow any change to cubicTo above.
                p.setPen(Pen(kBlue, 1, Qt::DotLine));
                p.drawLine(QPointF(3, 15), QPointF(5, 2));
                p.drawLine(QPointF(17, 15), QPointF(15, 2));
                break;
            }
            default: {
                QPainterPath path;
                path.moveTo(3, 12);
                // The curve passes smoothly through (10,10) because the control points (6,4) and
                // (14,16) lie on one line with it. The squares below mark the three points on the
                // curve.
                path.quadTo(6, 4, 10, 10);
                path.quadTo(14, 16, 17, 6);
                p.drawPath(path);
                for (QPointF c : {QPointF(3, 12), QPointF(10, 10), QPointF(17, 6)})
                    p.fillRect(QRectF(c.x() - 1.2, c.y() - 1.2, 2.4, 2.4), kBlue);
                break;
            }
        }
        return;
    }
    if (bar == 1 || bar == 2) {
        // Shapes of the fills and the selection; bar 2 starts with a free-hand stroke
        // (closed-area fill) or the brush (selection).
        const int shape = bar == 1 ? i : i - 1;  // -1 free-hand stroke, 0 box, 1 ellipse/polygon...
        // This button has no closed shape, so it drops the brush set at the top and returns before
        // its shape of -1 could be used.
        if (bar == 2 && i == 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(Pen(kInk, 2.4));
            QPainterPath path;
            path.moveTo(3, 14);
            path.cubicTo(6, 4, 12, 16, 17, 6);
            p.drawPath(path);
            return;
        }
        // Both bars share the switch below. For bar 2, button 1 gives shape 0 and the box, button
        // 2 gives shape 1 and kind 2, the polygon, and button 3 gives kind 3, the free-hand
        // outline.
        const int kind = bar == 1 ? shape : (shape == 0 ? 0 : shape + 1);  // bar 2 has no ellipse
        switch (kind) {
            case 0: p.drawRect(QRectF(4, 5, 12, 10)); break;
            case 1: p.drawEllipse(QRectF(3, 5, 14, 10)); break;
            case 2: p.drawPolygon(QPolygonF({{3, 15}, {8, 3}, {17, 8}, {13, 17}})); break;
            default: FreeHandOutline(p); break;
        }
        return;
    }
    // Button 0 is a linear gradient in a box, 1 a radial one in a circle, and 2 a radial one in a
    // box with a smaller square inside.
    if (bar == 3) {
        if (i == 0) {
            QLinearGradient g(3, 0, 17, 0);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, kInk);
            p.setBrush(g);
        } else {
            QRadialGradient g(10, 10, 9);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, kInk);
            p.setBrush(g);
        }
        if (i == 1) p.drawEllipse(QRectF(2, 2, 16, 16));
        else p.drawRect(QRectF(3, 3, 14, 14));
        if (i == 2) {
            // Without this the inner square would be filled with the gradient again instead of
            // being an outline.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(7, 7, 6, 6));
        }
        return;
    }
    // Rectangle edit: flips, scale and rotate, trimming.
    switch (i) {
        case 0:
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF({{9, 4}, {9, 16}, {3, 16}}));
            // Only the first triangle is filled, so it can be told from its mirror image about x =
            // 10. The next case does the same about y = 10.
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({{11, 4}, {11, 16}, {17, 16}}));
            break;
        case 1:
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF({{4, 9}, {16, 9}, {16, 3}}));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({{4, 11}, {16, 11}, {16, 17}}));
            break;
        case 2:
            DashedBox(p, QRectF(3, 3, 9, 9));
            // Replaces the dashed pen that DashedBox left behind.
            p.setPen(Pen(kBlue, 1.4));
            p.drawRect(QRectF(7, 7, 10, 10));
            break;
        default:
            DashedBox(p, QRectF(2, 2, 16, 16));
            p.setPen(Pen(kRed, 1.6));
            // Two corner strokes that cross and enclose the square from (6,6) to (14,14).
            p.drawPolyline(QPolygonF({{6, 3}, {6, 14}, {17, 14}}));
            p.drawPolyline(QPolygonF({{3, 6}, {14, 6}, {14, 17}}));
            break;
    }
}

// Draws one view panel picture. Images 2 and 3, and 5 and 6, share a case because they differ in a
// single stroke or direction.
void ViewPanel(QPainter& p, int image) {
    switch (image) {
        case 0:  // zoom: a magnifier
            p.drawEllipse(QRectF(3, 3, 9, 9));
            p.setPen(Pen(kInk, 2.4));
            p.drawLine(QPointF(11, 11), QPointF(16, 16));
            break;
        case 1:  // angle
            p.drawArc(QRectF(3, 3, 14, 14), 30 * 16, 300 * 16);
            Arrow(p, {15, 5}, {16.5, 8});
            break;
        case 2:
        case 3:
            p.setPen(Pen(kInk, 2));
            p.drawLine(QPointF(5, 10), QPointF(15, 10));
            // Image 2 adds the upright stroke and becomes a plus; image 3 stays a minus.
            if (image == 2) p.drawLine(QPointF(10, 5), QPointF(10, 15));
            break;
        case 4: {
            QFont f = p.font();
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("1:1"));
            break;
        }
        case 5:
        case 6:
            // Here the higher number has the arrow to the left, the reverse of images 16 and 17 in
            // Tool.
            CurvedArrow(p, image == 6);
            break;
        default: {
            QFont f = p.font();
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("0"));
            p.drawArc(QRectF(3, 3, 14, 14), 30 * 16, 300 * 16);
            break;
        }
    }
}

// Draws one brush tab picture. The square has a side of 15 here, not 20, so coordinates have to
// stay below 15 to be visible.
void BrushTab(QPainter& p, int tab) {
    switch (tab) {
        case 0:  // pressure: thin to thick
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF({{1, 8}, {14, 4}, {14, 12}}));
            break;
        case 1:  // random: scattered dots
            p.setBrush(kInk);
            for (QPointF c : {QPointF(3, 4), QPointF(9, 3), QPointF(6, 9), QPointF(12, 11), QPointF(3, 12)})
                p.drawEllipse(c, 1.3, 1.3);
            break;
        case 2: {  // curves
            p.drawRect(QRectF(1, 1, 13, 13));
            QPainterPath path;
            path.moveTo(1, 14);
            path.quadTo(12, 13, 14, 1);
            p.setPen(Pen(kBlue, 1.4));
            p.drawPath(path);
            break;
        }
        case 3:  // tip
            p.setBrush(kInk);
            p.drawEllipse(QRectF(3, 3, 9, 9));
            break;
        default:  // texture
            p.setPen(Pen(kInk, 1));
            // Seven parallel slanted strokes, 4 apart. The outer ones start or end outside the
            // square, as from (-11,14) to (2,1) for d = -12, and are cut off at the pixmap's edge,
            // which makes the hatching fill the corners.
            for (int d = -12; d <= 12; d += 4) p.drawLine(QPointF(1 + d, 14), QPointF(14 + d, 1));
            break;
    }
}

// Draws one ruler picture with the pen from Render and no fill; types above 4 all get the
// ellipses.
void RulerType(QPainter& p, int type) {
    switch (type) {
        case 0: {
            QFont f = p.font();
            f.setPixelSize(8);
            p.setFont(f);
            p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("OFF"));
            break;
        }
        case 1:
            for (int k = 0; k < 3; ++k) p.drawLine(QPointF(2, 8 + 5 * k), QPointF(12, 2 + 5 * k));
            break;
        case 2:
            // k takes 4, 10 and 16 and serves as both column and row, which gives a grid of three
            // by three lines.
            for (int k = 4; k <= 16; k += 6) {
                p.drawLine(QPointF(k, 2), QPointF(k, 18));
                p.drawLine(QPointF(2, k), QPointF(18, k));
            }
            break;
        case 3:
            for (int a = 0; a < 360; a += 45) {
                const qreal r = a * kPi / 180;
                p.drawLine(QPointF(10 + 2 * std::cos(r), 10 + 2 * std::sin(r)),
                           QPointF(10 + 8 * std::cos(r), 10 + 8 * std::sin(r)));
            }
            break;
        case 4:
            // This overload takes a centre and two radii, so the inner circle is 6 wide.
            p.drawEllipse(QPointF(10, 10), 3, 3);
            p.drawEllipse(QPointF(10, 10), 7, 7);
            break;
        default:
            // Both ellipses keep the ratio 8 to 5, so the outer one is the inner one doubled.
            p.drawEllipse(QPointF(10, 10), 4, 2.5);
            p.drawEllipse(QPointF(10, 10), 8, 5);
            break;
    }
}

}  // namespace

QIcon ToolBarIcon(int image) {
    return Render(20, [image](QPainter& p) { Tool(p, image); });
}

QIcon SubTypeIcon(int bar, int i) {
    return Render(20, [bar, i](QPainter& p) { SubType(p, bar, i); });
}

QIcon ViewPanelIcon(int image) {
    return Render(20, [image](QPainter& p) { ViewPanel(p, image); });
}

QIcon BrushTabIcon(int tab) {
    // The side has to match the 15-unit coordinates used in BrushTab.
    return Render(15, [tab](QPainter& p) { BrushTab(p, tab); });
}

QIcon RulerTypeIcon(int type) {
    return Render(20, [type](QPainter& p) { RulerType(p, type); });
}

}  // namespace nibora::ui
