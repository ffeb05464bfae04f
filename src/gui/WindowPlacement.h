#pragma once

class QSize;
class QWidget;

namespace skyledger {

// Gives a top-level window the size it opens at: `wanted`, made smaller where the screen's free
// area (less room for the window's frame) is smaller, but never below what its layout needs.
void resizeWithinScreen(QWidget* window, const QSize& wanted);

// Moves a top-level window so that it opens centred over `origin` (the window it was opened from),
// kept within the screen's free area. A window not yet shown takes the size its layout asks for.
void centreOver(QWidget* window, const QWidget* origin);

// Moves a small tool window into the lower right corner of `area` (a widget inside another window),
// so that it covers neither that window's toolbar nor its menu.
void placeInLowerRightCorner(QWidget* window, const QWidget* area);

} // namespace skyledger
