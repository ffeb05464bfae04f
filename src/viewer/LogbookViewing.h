#pragma once

#include "logbook/WorkbookFiles.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace skyledger {

class UserDialogs;

// Viewing the logbook: showLogbook opens Skyledger.xls of the program folder in the viewer window
// at a sheet and puts frmExcel above it; closeLogbook (frmExcel's button, or closing the viewer)
// asks about unsaved edits and closes both. When they are gone `logbookClosed` tells the caller to
// show its own window again.
class LogbookViewing : public QObject {
    Q_OBJECT
public:
    LogbookViewing(UserDialogs& dialogs, WorkbookFiles files = xlsWorkbookFiles(), QObject* parent = nullptr);
    ~LogbookViewing() override;

    // Opens the logbook at `sheetName` ("Лист1" for the daily records, "Лист4" for the last
    // totals) and shows the viewer and frmExcel. A file that cannot be read is reported with the
    // reader's message and nothing is shown: false. While the viewer is already open it only
    // switches to the sheet and raises it. A new viewer opens centred over `origin` (the window the
    // command came from), frmExcel in the viewer's lower right corner, clear of its toolbar.
    bool showLogbook(const QString& programDir, const QString& sheetName, const QWidget* origin = nullptr);
    // Closes the viewer: with unsaved edits the pilot chooses to save (a failed save keeps it
    // open), to drop them or to go on viewing. True when it closed (or was not open).
    bool closeLogbook();

    bool isOpen() const { return viewer_ != nullptr; }
    frmViewer* viewer() const { return viewer_; }
    frmExcel* excelWindow() const { return excel_; }

    // How a file is handed to the system's spreadsheet program (QDesktopServices by default).
    void setExternalOpener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }
    // "Открыть в табличном редакторе": settles unsaved edits as closing does, then hands the file
    // over and closes the viewer, so that the two programs never edit the logbook at once. While the
    // other program starts, a notice (startingNotice) says so for a few seconds.
    bool openInSpreadsheetProgram();
    QWidget* startingNotice() const { return notice_; }

signals:
    void logbookClosed();

private:
    void teardown();
    void showStartingNotice(const QString& fileName, const QRect& over);
    // Writes the viewer's edits, only over the file the viewer read.
    Status saveEdits(const QString& path);
    // After a save refused because the file changed: offers to read it again (dropping the edits).
    void offerReload();

    UserDialogs& dialogs_;
    WorkbookFiles files_;
    std::function<bool(const QUrl&)> opener_;
    QString programDir_;
    LogbookFingerprint loaded_;
    bool changedOnDisk_ = false;
    QPointer<frmViewer> viewer_;
    QPointer<frmExcel> excel_;
    QPointer<QWidget> notice_;
};

} // namespace skyledger
