#include "logbook/WorkbookFiles.h"

#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

namespace skyledger {

WorkbookFiles xlsWorkbookFiles() {
    return {[](const QString& path) { return xls::loadWorkbook(path); },
            [](const xls::Workbook& book, const QString& path) { return xls::saveWorkbook(book, path); }};
}

} // namespace skyledger
