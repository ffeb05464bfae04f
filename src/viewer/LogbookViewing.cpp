#include "viewer/LogbookViewing.h"

#include "base/AppInfo.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookFile.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

LogbookViewing::LogbookViewing(UserDialogs& dialogs, WorkbookFiles files, QObject* parent)
    : QObject(parent), dialogs_(dialogs), files_(std::move(files)),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

LogbookViewing::~LogbookViewing() {
    delete excel_.data();
    delete viewer_.data();
}

bool LogbookViewing::ShowLogbook(const QString& programDir, const QString& sheetName) {
    if (viewer_) {
        viewer_->showSheet(sheetName);
        viewer_->raise();
        viewer_->activateWindow();
        if (excel_) excel_->raise();
        return true;
    }
    const QString path = logbookFilePath(programDir, logbookFileName());
    Result<ViewedWorkbook> book = files_.load(path);
    if (!book) {
        dialogs_.tell(applicationTitle(), book.error().text(), MessageIcon::Critical);
        return false;
    }
    programDir_ = programDir;
    loaded_ = book->loaded;
    viewer_ = new frmViewer(std::move(book->book), path);
    if (!viewer_->showSheet(sheetName))
        dialogs_.tell(applicationTitle(), u"В аэротетради нет листа «%1»."_s.arg(sheetName),
                      MessageIcon::Exclamation);
    connect(viewer_, &frmViewer::closeRequested, this, &LogbookViewing::CloseLogbook);
    connect(viewer_, &frmViewer::openExternallyRequested, this, &LogbookViewing::openInSpreadsheetProgram);
    // frmExcel belongs to the viewer, so that it stays above it.
    excel_ = new frmExcel(viewer_);
    connect(excel_, &frmExcel::closeExcelRequested, this, &LogbookViewing::CloseLogbook);
    viewer_->show();
    excel_->show();
    excel_->raise();
    return true;
}

bool LogbookViewing::CloseLogbook() {
    if (!viewer_) return true;
    const QString name = QFileInfo(viewer_->path()).fileName();
    changedOnDisk_ = false;
    const auto outcome =
        viewer_->saveDecision().close(dialogs_, name, [this] { return saveEdits(viewer_->path()); });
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
    if (!opener_(QUrl::fromLocalFile(path))) {
        dialogs_.tell(
            applicationTitle(),
            u"Не удалось открыть файл %1 в табличном редакторе."_s.arg(QDir::toNativeSeparators(path)),
            MessageIcon::Exclamation);
        return false;
    }
    teardown();
    return true;
}

Status LogbookViewing::saveEdits(const QString& path) {
    auto saved = files_.save(viewer_->workbook(), path, loaded_);
    if (!saved) return saved.error();
    if (saved->changedOnDisk) {
        changedOnDisk_ = true;
        return Error{u"файл %1 изменён другой программой после того, как его открыли здесь (например, "
                     u"записан полёт). Ваши изменения не записаны поверх него."_s.arg(QDir::toNativeSeparators(path)),
                     {}};
    }
    loaded_ = saved->written;
    return Status::success();
}

void LogbookViewing::offerReload() {
    if (!changedOnDisk_ || !viewer_) return;
    changedOnDisk_ = false;
    if (!dialogs_.askYesNo(applicationTitle(),
                           u"Прочитать аэротетрадь заново? Несохранённые изменения этого окна будут потеряны; "
                           u"«Нет» оставит их на экране."_s,
                           MessageIcon::Question))
        return;
    const QString sheet = viewer_->currentSheetName();
    frmExcel* excel = excel_;
    frmViewer* viewer = viewer_;
    excel_ = nullptr;
    viewer_ = nullptr;
    if (excel) excel->closeForGood();
    viewer->closeForGood();
    viewer->deleteLater();
    if (!ShowLogbook(programDir_, sheet)) emit logbookClosed();
}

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
