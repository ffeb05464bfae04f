/*
 * Paints the program's pictures as vector shapes on transparent pixmaps. Both drawing functions
 * scale the painter so that a 100 x 100 box fills the requested size, and all coordinates and pen
 * widths are given in that box. The jet and star outlines are shared helpers, and the icon is the
 * logo drawn at several sizes.
 */
#include "gui/ProductArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace skyledger {

namespace {

const QColor kNavy(0x1d, 0x33, 0x57);
const QColor kGold(0xd9, 0xb8, 0x5f);
const QColor kSky(0x8f, 0xb8, 0xe0);

// A swept-wing jet seen from above, nose up, in a 100 x 100 box.
QPainterPath jetPath() {
    // The outline runs from the nose down the right side to the tail and back up the left,
    // mirrored about x = 50: a point moved on one side needs its twin moved too, as 92 pairs with
    // 8.
    QPainterPath p;
    p.moveTo(50, 4);
    p.lineTo(55, 22);
    p.lineTo(56, 42);
    p.lineTo(92, 66);
    p.lineTo(92, 73);
    p.lineTo(56, 62);
    p.lineTo(55, 80);
    p.lineTo(68, 90);
    p.lineTo(68, 96);
    p.lineTo(50, 91);
    p.lineTo(32, 96);
    p.lineTo(32, 90);
    p.lineTo(45, 80);
    p.lineTo(44, 62);
    p.lineTo(8, 73);
    p.lineTo(8, 66);
    p.lineTo(44, 42);
    p.lineTo(45, 22);
    p.closeSubpath();
    return p;
}

// Ten points 36 degrees apart alternate between the outer and inner radius. The y axis points
// down, so -90 degrees puts the first tip straight up: centre (50, 47) with outer 15 starts at
// (50, 32).
QPainterPath starPath(QPointF centre, qreal outer, qreal inner) {
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

QPixmap blank(int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QPixmap drawLogo(int size) {
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    // Badge: a sky disc in a gold ring.
    QRadialGradient sky(QPointF(40, 35), 60);
    sky.setColorAt(0, kSky.lighter(120));
    sky.setColorAt(1, kNavy);
    p.setPen(QPen(kGold, 5));
    p.setBrush(sky);
    p.drawEllipse(QRectF(4, 4, 92, 92));
    // The jet climbs to the upper right, leaving a white trail.
    p.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath trail;
    trail.moveTo(14, 80);
    trail.quadTo(34, 74, 50, 56);
    p.drawPath(trail);
    p.save();
    // The transforms act on the path in reverse order: its centre (50, 50) moves to the origin,
    // then it is shrunk, turned 40 degrees clockwise and placed at (58, 42). The nose (50, 4) ends
    // up near (70.4, 27.2). The pen shrinks too, from 2 to 0.84 units.
    p.translate(58, 42);
    p.rotate(40);
    p.scale(0.42, 0.42);
    p.translate(-50, -50);
    p.setPen(QPen(kNavy, 2));
    p.setBrush(Qt::white);
    p.drawPath(jetPath());
    p.restore();
    // A red star low on the badge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x1e, 0x1e));
    p.drawPath(starPath(QPointF(30, 30), 9, 3.6));
    return pm;
}

QIcon applicationIcon() {
    QIcon icon;
    // Each size is painted afresh rather than scaled from one bitmap, which keeps edges sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawLogo(size));
    return icon;
}

QPixmap drawCoverEmblem(int size) {
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    // Embossed in gold like the stamping on a cloth cover: wings around a star.
    QPen outline(kGold.darker(150), 1.2);
    p.setPen(outline);
    p.setBrush(kGold);
    // The sign of side mirrors every x offset about 50. Lower feathers are shorter: feather 3 has
    // y = 65 and length 19, so its tips lie at x = 81 and x = 19.
    for (int side : {-1, 1}) {
        for (int feather = 0; feather < 4; ++feather) {
            const qreal y = 44 + feather * 7.0;
            const qreal len = 40 - feather * 7.0;
            QPainterPath f;
            f.moveTo(50 + side * 12, y);
            f.cubicTo(50 + side * (12 + len * 0.5), y - 6, 50 + side * (12 + len), y - 4,
                      50 + side * (12 + len), y - 1);
            f.cubicTo(50 + side * (12 + len * 0.6), y + 4, 50 + side * 20, y + 4, 50 + side * 12, y + 4);
            f.closeSubpath();
            p.drawPath(f);
        }
    }
    p.drawPath(starPath(QPointF(50, 47), 15, 6));
    p.drawEllipse(QPointF(50, 47), 3.5, 3.5);
    return pm;
}

} // namespace skyledger
