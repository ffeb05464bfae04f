#include "logbook/NewLogbook.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/LogbookLayout.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// The default name a spreadsheet gives the n-th sheet of a new workbook.
QString defaultSheetName(int n) {
    return u"Лист"_s + QString::number(n);
}

} // namespace

xls::Workbook createEmptyLogbook(SharedState& state, Progress& progress) {
    progress.setStatus(u"Создаётся новая пустая аэротетрадь. Ждите!"_s);
    state.ProgressStep = Int16(1);
    progress.setValue(state.ProgressStep);
    xls::Workbook book;
    book.addSheet(defaultSheetName(1));
    book.activeSheet = 0;
    return book;
}

xls::Workbook buildNewLogbook(SharedState& state, Progress& progress) {
    xls::Workbook book = createEmptyLogbook(state, progress);
    progress.setStatus(
        u"Заводится новая аэротетрадь. Создаётся и форматируется Лист1  аэротетради. Ждите."_s);
    formatLogbookSheet(book.activeWorksheet(), 1, state.ProgressStep, progress);
    for (int sheetNumber = 2; sheetNumber <= 4; ++sheetNumber) {
        // A sheet added without a position goes in front of the active one and becomes active.
        const int position = book.activeSheet;
        book.addSheet(defaultSheetName(sheetNumber), position);
        book.activeSheet = position;
        progress.setStatus(u"Создаётся и форматируется Лист"_s + QString::number(sheetNumber) +
                           u"  аэротетради."_s);
        formatLogbookSheet(book.activeWorksheet(), sheetNumber, state.ProgressStep, progress);
    }
    for (int i = 0; i < book.sheetCount(); ++i)
        book.sheet(i).view.tabSelected = i == book.activeSheet;
    book.firstVisibleTab = 0;
    return book;
}

} // namespace skyledger
