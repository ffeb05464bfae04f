#pragma once

#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"
#include "reference/ReferenceTables.h"

#include <QDate>
#include <QHash>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace skyledger {

// The flight-entry window frmSMU. It holds no rules of its own: every handler copies the widgets
// into an EntryForm, runs the procedure of the form on it and shows the result.
class FrmSmu : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDate()>;

    FrmSmu(SharedState& state, UserDialogs& dialogs, ReferenceTables& tables,
           Clock today = &QDate::currentDate, QWidget* parent = nullptr);

    // "Заполнение": puts the form back into its freshly loaded state and asks for the flight date.
    // Returns false when the pilot cancelled the date; the form is then not to be shown.
    bool startEntry();

    // The form as plain data, and back (the recording reads and updates it this way).
    EntryForm entryForm() const;
    void setEntryForm(const EntryForm& form);
    // The folder of the logbook that "Записать" records into (the program's own folder unless set).
    void setProgramDir(const QString& dir) { programDir_ = dir; }

signals:
    void writeRequested(); // "Записать" was pressed and the recording has run
    void showRequested();  // "Просмотр"
    void helpRequested();  // "Помощь"
    void closed();         // the form was closed; the main window shows again

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    // Runs one procedure of the form on its plain-data copy and shows the outcome; the
    // procedure's messages appear with the form as filled so far.
    void run(const std::function<void(EntryForm&, UserDialogs&)>& procedure);

    SharedState& state_;
    UserDialogs& dialogs_;
    ReferenceTables& tables_;
    Clock today_;
    QString programDir_;
    bool applying_ = false;        // widgets being set from an EntryForm: not the pilot's typing
    bool running_ = false;         // a procedure of the form is running (its messages may move the focus)
    bool resultsStale_ = false;    // EntryForm::resultsStale, shown by greyed results
    bool unrecordedInput_ = false; // EntryForm::unrecordedInput

    QHash<QString, QWidget*> controls_; // every control of the form's control table, by name
    QComboBox *cboTyp_ = nullptr, *cboSys_ = nullptr;
    QLineEdit *txtTpolChas_ = nullptr, *txtTpolMin_ = nullptr, *txtBal_ = nullptr, *txtHn_ = nullptr,
              *txtHv_ = nullptr, *txtVidKm_ = nullptr, *txtVidSm_ = nullptr, *txtShtorkaZ_ = nullptr,
              *txtShtorkaO_ = nullptr, *txtHpol_ = nullptr, *txtHmin_ = nullptr, *txtDate_ = nullptr,
              *txtPol_ = nullptr, *txtZah_ = nullptr, *txtPos_ = nullptr, *txtUpr_ = nullptr,
              *txtVzl_ = nullptr;
    QLineEdit *txtZakKab_ = nullptr, *txtObl_ = nullptr, *txtSMU_ = nullptr, *txtUMP_ = nullptr;
    QRadioButton *optDSMU_ = nullptr, *optNSMU_ = nullptr, *optForward_ = nullptr, *optBack_ = nullptr,
                 *optGavno_ = nullptr, *optTeacher_ = nullptr, *optPrivate_ = nullptr;
    QPushButton *cmdOK_ = nullptr, *cmdWrite_ = nullptr, *cmdShow_ = nullptr, *cmdChangeDate_ = nullptr,
                *cmdHelp_ = nullptr, *cmdQuit_ = nullptr;
    QLabel* lblOgid_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QTimer* tmrAlarm_ = nullptr;
};

} // namespace skyledger
