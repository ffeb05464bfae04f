#pragma once

class QWidget;

namespace skyledger {

// Moves a top-level window so that it opens centred over `origin` (the window it was opened from),
// kept within the screen's free area. A window not yet shown takes the size its layout asks for.
void centreOver(QWidget* window, const QWidget* origin);

// Moves a small tool window into the lower right corner of `area` (a widget inside another window),
// so that it covers neither that window's toolbar nor its menu.
void placeInLowerRightCorner(QWidget* window, const QWidget* area);

} // namespace skyledger
