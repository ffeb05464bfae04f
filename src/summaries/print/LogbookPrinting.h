#pragma once

#include "base/Result.h"
#include "summaries/LogbookPrint.h"
#include "workbook/render/PagedSheetPrinting.h"

#include <QString>

namespace skyledger {

// The printed logbook as pages: the headings of the flight sheet on top of every page, the plan's
// bands below them, `header` on top and the page numbers at the foot, columns A-U across the page.
PagedSheetDocument logbookDocument(const LogbookPrintPlan& plan, const QString& header);

// The title of a printed or PDF logbook.
inline QString logbookDocumentTitle() {
    return QStringLiteral("Аэротетрадь");
}

} // namespace skyledger
