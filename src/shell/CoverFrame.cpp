#include "shell/CoverFrame.h"

#include <QPainter>

namespace skyledger {

namespace {
constexpr int kSpineWidth = 26;
constexpr int kBorderInset = 18;
} // namespace

QColor CoverFrame::goldColor() {
    return QColor(0xd9, 0xb8, 0x5f);
}

void CoverFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();

    QLinearGradient cloth(r.topLeft(), r.bottomRight());
    cloth.setColorAt(0, QColor(0x2c, 0x4a, 0x36));
    cloth.setColorAt(1, QColor(0x1b, 0x30, 0x23));
    p.fillRect(r, cloth);

    // The weave: faint threads every few pixels; drawn in fixed steps so the look never flickers.
    p.setPen(QColor(255, 255, 255, 10));
    for (int y = r.top(); y <= r.bottom(); y += 3)
        p.drawLine(r.left(), y, r.right(), y);
    p.setPen(QColor(0, 0, 0, 22));
    for (int x = r.left(); x <= r.right(); x += 3)
        p.drawLine(x, r.top(), x, r.bottom());

    // The spine where the cover is stitched to the pages.
    const QRect spine(r.left(), r.top(), kSpineWidth, r.height());
    QLinearGradient spineShade(spine.topLeft(), spine.topRight());
    spineShade.setColorAt(0, QColor(0, 0, 0, 110));
    spineShade.setColorAt(0.7, QColor(0, 0, 0, 40));
    spineShade.setColorAt(1, QColor(255, 255, 255, 25));
    p.fillRect(spine, spineShade);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawLine(spine.topRight(), spine.bottomRight());

    // The stamped double border, with a shadow line under each to look pressed in.
    p.setRenderHint(QPainter::Antialiasing);
    const QRect outer = r.adjusted(kSpineWidth + kBorderInset, kBorderInset, -kBorderInset, -kBorderInset);
    const QRect inner = outer.adjusted(7, 7, -7, -7);
    for (const QRect& box : {outer, inner}) {
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawRect(QRectF(box).translated(1, 1));
        p.setPen(QPen(goldColor(), box == outer ? 2.5 : 1.0));
        p.drawRect(QRectF(box));
    }
}

} // namespace skyledger
