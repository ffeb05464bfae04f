#pragma once

#include <QIcon>
#include <QPixmap>

namespace skyledger {

// The program's own pictures, drawn rather than shipped: the splash logo (a jet climbing over a
// logbook badge), the window and about-box icon, and the cover emblem of the main window.
QPixmap drawLogo(int size);
QIcon applicationIcon();
QPixmap drawCoverEmblem(int size);

} // namespace skyledger
