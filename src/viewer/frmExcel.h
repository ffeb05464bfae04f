#pragma once

#include <QWidget>

class QCloseEvent;

namespace skyledger {

// The small window that floats above the logbook viewer while it is open; its one button closes
// the viewer and brings the main window back.
class frmExcel : public QWidget {
    Q_OBJECT
public:
    explicit frmExcel(QWidget* parent = nullptr);

    // Lets the window close without asking its button's question again.
    void closeForGood();

signals:
    // cmdCloseExcel was pressed (or the window's own close box).
    void closeExcelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool closing_ = false;
};

} // namespace skyledger
