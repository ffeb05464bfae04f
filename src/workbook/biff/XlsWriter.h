#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"
#include "workbook/model/Workbook.h"

#include <QByteArray>
#include <QIODevice>

namespace skyledger::xls {

// The workbook as an Excel 97-2003 file (BIFF8 in a compound file) that Excel, LibreOffice and
// Gnumeric open without repair; records read from a file and not interpreted go back in place.
QByteArray writeWorkbook(const Workbook& book);

// The same file written to `sink` as it is made, so that it is never held whole in memory; the
// sink's first failure (a full disk) is the result.
Status writeWorkbook(const Workbook& book, ByteSink& sink);

// Writes the file to `device`; a device that fails (a full disk) gives an error naming the problem.
Status writeWorkbook(const Workbook& book, QIODevice& device);

// The body of the CF record this writer makes of a rule's fields (its kind, operator, formulas, font
// colour and strikethrough), whatever the rule kept as read: a reader that gets these very bytes
// back has nothing of the rule to keep beyond its fields.
QByteArray conditionalRuleBody(const ConditionalRule& rule);

} // namespace skyledger::xls
