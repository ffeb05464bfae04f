#include "logbook/WorkbookFiles.h"
#include "logbook/LogbookPageSetup.h"

#include "workbook/biff/XlsReader.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger {

Result<ViewedWorkbook> readViewedWorkbook(const QString& path) {
    // The fingerprint and the workbook come from the same bytes, so a save in between is noticed.
    auto file = readLogbookFile(path);
    if (!file) return file.error();
    if (!file->bytes)
        return Error{u"Не удаётся открыть файл книги «%1»: его нет."_s.arg(QDir::toNativeSeparators(path)),
                     {}};
    auto book = xls::readWorkbook(std::move(*file->bytes));
    if (!book) return book.error();
    // Edits the viewer saves go out with the logbook's page setup.
    giveLogbookPageSetup(book.value());
    return ViewedWorkbook{std::move(book).value(), file->fingerprint};
}

Result<ViewerSaved> saveViewedWorkbook(const xls::Workbook& book, const QString& path,
                                       const LogbookFingerprint& loaded) {
    auto write = LogbookWrite::begin(path);
    if (!write) return write.error();
    if (Status r = write->read(); !r) return r.error();
    if (!write->fingerprint().sameContent(loaded)) return ViewerSaved{true, {}};
    auto saved = write->save(book, WriteReason::viewerSave());
    if (!saved) return saved.error();
    return ViewerSaved{false, saved->written};
}

WorkbookFiles xlsWorkbookFiles() {
    return {readViewedWorkbook, saveViewedWorkbook};
}

} // namespace skyledger
