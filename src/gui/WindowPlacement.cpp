/*
 * Computes sizes and positions for top-level windows from the free area of a screen.
 * resizeWithinScreen should come before centreOver, which measures the window to find its top left
 * corner. Both placing functions take the outer size from outerSize, frame included once it is
 * known.
 */
#include "gui/WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace skyledger {

namespace {

QSize outerSize(QWidget* window) {
    // WA_Resized marks a window that was given an explicit size; adjustSize would overwrite the
    // one set by resizeWithinScreen.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    // The frame is only known once the window system has decorated the window.
    const QSize frame = window->frameGeometry().size();
    return frame.isValid() && frame.width() >= window->width() ? frame : window->size();
}

QPoint keptOnScreen(QPoint topLeft, const QSize& size, const QRect& free) {
    // QRect::right() is left + width - 1, hence the + 1: a free area from 0 to 1919 and a width of
    // 800 allow x up to 1120. For a window wider than the area the inner max keeps the upper bound
    // from dropping below the lower one, which std::clamp forbids, and the left edge wins.
    topLeft.setX(
        std::clamp(topLeft.x(), free.left(), std::max(free.left(), free.right() - size.width() + 1)));
    topLeft.setY(
        std::clamp(topLeft.y(), free.top(), std::max(free.top(), free.bottom() - size.height() + 1)));
    return topLeft;
}

QRect freeAreaAround(const QPoint& point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Room for the title bar and the borders the window system adds around a window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

} // namespace

void resizeWithinScreen(QWidget* window, const QSize& wanted) {
    if (!window) return;
    const QScreen* screen = window->screen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize room(free.width() - kFrameWidth, free.height() - kFrameHeight);
    // The order matters: the layout's minimum is applied last and wins over the screen. Wanting
    // 760 x 620 in a free area of 1024 x 600 leaves room for 1008 x 552 and gives 760 x 552,
    // unless the layout needs more.
    window->resize(wanted.boundedTo(room).expandedTo(least));
}

void centreOver(QWidget* window, const QWidget* origin) {
    if (!window) return;
    const QSize size = outerSize(window);
    QRect over;
    if (origin && origin->isVisible())
        over = origin->frameGeometry();
    else
        over = freeAreaAround(origin ? origin->geometry().center() : QPoint());
    const QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    const QRect free = freeAreaAround(over.center());
    window->move(free.isValid() ? keptOnScreen(topLeft, size, free) : topLeft);
}

void placeInLowerRightCorner(QWidget* window, const QWidget* area) {
    if (!window || !area) return;
    const QSize size = outerSize(window);
    constexpr int kMargin = 24;
    const QPoint corner = area->mapToGlobal(QPoint(area->width(), area->height()));
    const QPoint topLeft = corner - QPoint(size.width() + kMargin, size.height() + kMargin);
    // Never above the area's own top, where the other window's toolbar is.
    const QPoint areaTop = area->mapToGlobal(QPoint(0, 0));
    window->move(topLeft.x(), std::max(topLeft.y(), areaTop.y()));
}

} // namespace skyledger
