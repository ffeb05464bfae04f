#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace skyledger {

class UserDialogs;

// "Резервные копии…": the copies of the logbook kept before each write (time, flights, last flight,
// size) and "Восстановить", which puts the chosen one back after a confirmation.
class BackupsDialog : public QDialog {
    Q_OBJECT
public:
    BackupsDialog(const QString& logbookPath, UserDialogs& dialogs, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }

private:
    void fill();
    void restoreSelected();

    QString logbookPath_;
    UserDialogs& dialogs_;
    QTableWidget* table_ = nullptr;
    QPushButton* restore_ = nullptr;
};

} // namespace skyledger
