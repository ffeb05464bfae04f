#pragma once

#include <QWidget>

class QFrame;

namespace skyledger {

// The splash shown while the main window loads. A key that produces a character, or a click on
// its frame (not on a label or the logo inside it), unloads it at once.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the splash and paints it at once, before the long load that follows.
    void showAndPaint();

public slots:
    void unloadSplash();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Frame1;
    bool pressedOnFrame_ = false;
};

} // namespace skyledger
