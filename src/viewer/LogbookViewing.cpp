/*
 * Shows the logbook in a viewer window with frmExcel above it, and ends the viewing either by
 * closing or by handing the file to the system's spreadsheet program. Both ways out first settle
 * unsaved edits through the viewer's saveDecision, which is given saveEdits as its way to save.
 * loaded_ holds the fingerprint from the last load or successful save and goes along with each
 * save, so that a file changed meanwhile by another program is noticed. Then saveEdits raises
 * changedOnDisk_, and offerReload acts on it once the closing question is over.
 */
#include "viewer/LogbookViewing.h"

#include "base/AppInfo.h"
#include "base/UserDialogs.h"
#include "gui/HelpWindow.h"
#include "gui/WindowPlacement.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookGrid.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace skyledger {

LogbookViewing::LogbookViewing(UserDialogs& dialogs, WorkbookFiles files, QObject* parent)
    : QObject(parent), dialogs_(dialogs), files_(std::move(files)),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

// Deleting the notice also cancels its timer, which would have restored the cursor, so that is
// done here first. The pointers are QPointers and turn null when their widget is gone, and
// deleting null does nothing. logbookClosed is not emitted on this path.
LogbookViewing::~LogbookViewing() {
    if (notice_) {
        QApplication::restoreOverrideCursor();
        delete notice_.data();
    }
    delete excel_.data();
    delete viewer_.data();
}

namespace {

// How long the notice of a starting spreadsheet program stays up; such programs take seconds to
// show their window.
constexpr int kStartingNoticeMs = 6000;

} // namespace

bool LogbookViewing::showLogbook(const QString& programDir, const QString& sheetName, const QWidget* origin) {
    if (viewer_) {
        // The file is not read again here, so edits in the open viewer survive.
        viewer_->showSheet(sheetName);
        viewer_->raise();
        viewer_->activateWindow();
        if (excel_) excel_->raise();
        return true;
    }
    const QString path = logbookFilePath(programDir, logbookFileName());
    // Loaded before any window or member is touched, so a failed read leaves nothing to undo.
    Result<ViewedWorkbook> book = files_.load(path);
    if (!book) {
        dialogs_.tell(applicationTitle(), book.error().text(), MessageIcon::Critical);
        return false;
    }
    programDir_ = programDir;
    loaded_ = book->loaded;
    viewer_ = new frmViewer(std::move(book->book), path);
    // A missing sheet is reported but does not stop the opening; the viewer comes up all the same.
    if (!viewer_->showSheet(sheetName))
        dialogs_.tell(applicationTitle(), u"В аэротетради нет листа «%1»."_s.arg(sheetName),
                      MessageIcon::Exclamation);
    // Both names are compared, so a logbook lacking the flight sheet is not scrolled to a last
    // flight.
    const bool atLastFlight = sheetName == kFlightSheet && viewer_->currentSheetName() == kFlightSheet;
    connect(viewer_, &frmViewer::closeRequested, this, &LogbookViewing::closeLogbook);
    connect(viewer_, &frmViewer::openExternallyRequested, this, &LogbookViewing::openInSpreadsheetProgram);
    // frmExcel belongs to the viewer, so that it stays above it.
    excel_ = new frmExcel(viewer_);
    // F1 in frmExcel too: the shortcuts of a tool window's owner reach it.
    addHelpKey(viewer_, programDir, kHelpViewerTopic);
    connect(excel_, &frmExcel::closeExcelRequested, this, &LogbookViewing::closeLogbook);
    centreOver(viewer_, origin);
    viewer_->show();
    // The daily records open at the flight written last, with the flights before it above.
    if (atLastFlight) viewer_->showLastFlight();
    // Comes after the viewer is centred and shown, since the corner is taken from where its sheet
    // view then lies.
    placeInLowerRightCorner(excel_, viewer_->sheetView());
    excel_->show();
    excel_->raise();
    return true;
}

bool LogbookViewing::closeLogbook() {
    if (!viewer_) return true;
    const QString name = QFileInfo(viewer_->path()).fileName();
    // Cleared first, so that a refusal left from an earlier attempt does not bring up the reload
    // question.
    changedOnDisk_ = false;
    const auto outcome =
        viewer_->saveDecision().close(dialogs_, name, [this] { return saveEdits(viewer_->path()); });
    // Waits until close() has returned: a reload replaces the viewer, and close() runs on that
    // viewer's own saveDecision.
    offerReload();
    if (!ViewerSaveDecision::closes(outcome)) return false;
    teardown();
    return true;
}

bool LogbookViewing::openInSpreadsheetProgram() {
    if (!viewer_) return false;
    const QString path = viewer_->path();
    changedOnDisk_ = false;
    const auto outcome = viewer_->saveDecision().close(dialogs_, QFileInfo(path).fileName(),
                                                       [this, &path] { return saveEdits(path); });
    offerReload();
    if (!ViewerSaveDecision::closes(outcome)) return false;
    // Taken while the viewer still exists, for placing the notice. If the opener fails, the viewer
    // stays open and false is returned.
    const QRect over = viewer_->frameGeometry();
    if (!opener_(QUrl::fromLocalFile(path))) {
        dialogs_.tell(
            applicationTitle(),
            u"Не удалось открыть файл %1 в табличном редакторе."_s.arg(QDir::toNativeSeparators(path)),
            MessageIcon::Exclamation);
        return false;
    }
    showStartingNotice(QFileInfo(path).fileName(), over);
    teardown();
    return true;
}

void LogbookViewing::showStartingNotice(const QString& fileName, const QRect& over) {
    // Override cursors stack, so the earlier notice's one is taken off before another is set; its
    // timer dies with it and cannot do so.
    if (notice_) {
        QApplication::restoreOverrideCursor();
        delete notice_.data();
    }
    // Has no parent because the viewer is torn down right afterwards; WA_DeleteOnClose frees it
    // instead.
    auto* notice = new QLabel(
        u"Запускается табличный редактор, он откроет %1. Подождите несколько секунд…"_s.arg(fileName),
        nullptr, Qt::ToolTip);
    notice->setObjectName(u"lblStartingEditor"_s);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setMargin(12);
    notice->setFrameShape(QFrame::Box);
    notice->adjustSize();
    // move() sets the top left corner: with the viewer's centre at 600,400 and the notice's own
    // centre at 200,20 it goes to 400,380.
    notice->move(over.center() - notice->rect().center());
    notice->show();
    notice_ = notice;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // With the notice as context the timer does not fire once the notice is deleted, so the cursor
    // is not restored a second time.
    QTimer::singleShot(kStartingNoticeMs, notice, [notice] {
        QApplication::restoreOverrideCursor();
        notice->close();
    });
}

// A changed file is returned as an error just like a failed write, so the closing question treats
// the edits as unsaved; changedOnDisk_ alone tells the two apart.
Status LogbookViewing::saveEdits(const QString& path) {
    auto saved = files_.save(viewer_->workbook(), path, loaded_);
    if (!saved) return saved.error();
    if (saved->changedOnDisk) {
        changedOnDisk_ = true;
        return Error{
            u"файл %1 изменён другой программой после того, как его открыли здесь (например, "
            u"записан полёт). Ваши изменения не записаны поверх него."_s.arg(QDir::toNativeSeparators(path)),
            {}};
    }
    // Without the new fingerprint the next save would take our own write for another program's
    // change.
    loaded_ = saved->written;
    return Status::success();
}

void LogbookViewing::offerReload() {
    if (!changedOnDisk_ || !viewer_) return;
    // Cleared before asking, so one refused save leads to one question, whatever the answer.
    changedOnDisk_ = false;
    if (!dialogs_.askYesNo(
            applicationTitle(),
            u"Прочитать аэротетрадь заново? Несохранённые изменения этого окна будут потеряны; "
            u"«Нет» оставит их на экране."_s,
            MessageIcon::Question))
        return;
    // Everything needed from the old viewer is read before it goes. The members are then emptied
    // so that showLogbook opens the file anew instead of raising the old window.
    const QString sheet = viewer_->currentSheetName();
    frmExcel* excel = excel_;
    frmViewer* viewer = viewer_;
    excel_ = nullptr;
    viewer_ = nullptr;
    if (excel) excel->closeForGood();
    viewer->closeForGood();
    viewer->deleteLater();
    // A successful reload counts as the same viewing and emits nothing. If the read fails no
    // window is left, so the caller must be told.
    if (!showLogbook(programDir_, sheet)) emit logbookClosed();
}

// The members are emptied before the windows close, so a call arriving meanwhile finds no viewer
// open. deleteLater is used because this can run inside a signal sent by the viewer itself, and
// logbookClosed comes last, when isOpen() is already false.
void LogbookViewing::teardown() {
    frmExcel* excel = excel_;
    frmViewer* viewer = viewer_;
    excel_ = nullptr;
    viewer_ = nullptr;
    if (excel) excel->closeForGood();
    if (viewer) {
        viewer->closeForGood();
        viewer->deleteLater(); // frmExcel goes with it
    }
    emit logbookClosed();
}

} // namespace skyledger
