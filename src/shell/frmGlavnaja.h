#pragma once

#include "base/MainWindowControl.h"
#include "base/SharedState.h"
#include "entry/ui/FrmSmu.h"
#include "gui/QtUserDialogs.h"
#include "gui/WidgetProgress.h"
#include "reference/SqliteReferenceTables.h"
#include "viewer/LogbookViewing.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace skyledger {

class CoverFrame;
class LogbookViewing;
class frmResume;
class WindowRegistry;

// The main window "Аэротетрадь": the cover of the logbook and the program's only menu. It is the
// hub: each command hands over to another window, and closing it (menu "Выход" or the title bar)
// runs the quit sequence.
class frmGlavnaja : public QMainWindow, public MainWindowControl {
    Q_OBJECT
public:
    // `programDir` is the folder of the program (logbook, reference database, Help/).
    frmGlavnaja(SharedState& state, WindowRegistry& windows, const QString& programDir,
                QWidget* parent = nullptr);

    // What the other forms need from the hub.
    SharedState& state() { return state_; }
    WindowRegistry& windows() { return windows_; }
    const QString& programDir() const { return programDir_; }
    // Status line lblGlav and progress bar GrooveProgress1, for the logbook creation.
    Progress& progress() { return progress_; }
    UserDialogs& dialogs() { return dialogs_; }
    // The flight-entry form while it is loaded (for the tests), else null.
    FrmSmu* entryForm() const { return frmSmu_; }
    // The logbook viewer shared by the view commands and the entry form's "Просмотр".
    LogbookViewing& logbookViewing();

    // The status line of qualifications: the nearest expiry, or the first one lapsed.
    QLabel* currencyLine() const { return lblCurrency; }
    // The date the qualifications are judged on (tests set their own).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Where "Импорт полётов…" asks for its CSV file (tests answer it themselves); empty: cancelled.
    std::function<QString()> chooseImportFile;

    void showMainWindow() override { show(); }
    void hideMainWindow() override { hide(); }

public slots:
    // "Режим работы".
    void fillLogbook();         // "Заполнение"
    void viewFlights();         // "Просмотр" → "подённого налёта"
    void viewLastTotals();      // "Просмотр" → "последних итогов"
    void openSummaries();       // "Подбить итоги за..."
    void showHoursChart();      // "Налёт по месяцам"
    void showSquadronSummary(); // "Сводка эскадрильи…"
    void checkLogbook();        // "Проверить аэротетрадь"
    void showCurrency();        // "Допуски"
    void quitProgram();         // "Выход": the quit sequence
    void showBackups();         // "Резервные копии…"
    void importPastFlights();   // "Импорт полётов…"
    // "Справка".
    void showAbout(); // "о программе"
    void showHelp();  // "помощь"

protected:
    // Each time the main window comes back, the qualification line is read anew.
    void showEvent(QShowEvent* event) override;
    // The quit sequence: every other loaded window is unloaded in load order, then this one, and
    // the program ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildCover();
    void buildMenu();
    void updateCurrencyLine();
    // The main window's view commands: the logbook ensured, then shown at that sheet in the
    // viewer with frmExcel above it, the main window hidden until the viewer is closed.
    void viewLogbookFromMenu(const QString& sheetName);
    // "Просмотр" of the entry form: the same, but the entry form is hidden and the main window
    // (shown by the logbook check) stays.
    void viewLogbookFromEntryForm();

    SharedState& state_;
    WindowRegistry& windows_;
    QString programDir_;
    CoverFrame* fraOblozhka = nullptr;
    QLabel* lblMORF = nullptr;
    QLabel* lblNazvanije = nullptr;
    QLabel* lblGlav = nullptr;
    QProgressBar* GrooveProgress1 = nullptr;
    QLabel* lblCurrency = nullptr;
    QPointer<FrmSmu> frmSmu_;
    std::unique_ptr<SqliteReferenceTables> tables_;
    std::unique_ptr<LogbookViewing> viewing_;
    QtUserDialogs dialogs_;
    WidgetProgress progress_;

    QPointer<frmResume> resume_;
    // The window that opened the viewer and comes back when it closes; null for the main window.
    QPointer<QWidget> viewerOpener_;
};

} // namespace skyledger
