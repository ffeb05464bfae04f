#pragma once

#include "gui/QtUserDialogs.h"

#include <QDialog>

namespace skyledger {

// The about box "О программе Аэротетрадь", shown without being modal. OK unloads it; the next
// opening creates it afresh. "System Info..." starts the system information program where there is one.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // `dialogs` answers the "System Info..." message; the box's own message boxes when null.
    explicit frmAbout(QWidget* parent = nullptr, UserDialogs* dialogs = nullptr);

public slots:
    void closeAbout();
    void showSystemInfo();

private:
    QtUserDialogs ownDialogs_;
    UserDialogs* dialogs_;
};

} // namespace skyledger
