#pragma once

#include <QFrame>

namespace skyledger {

// A frame painted like the cloth cover of a paper logbook: dark green cloth with a fine weave,
// a stamped double border and a spine band on the left.
class CoverFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

    static QColor goldColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace skyledger
