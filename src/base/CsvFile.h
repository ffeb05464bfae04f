#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace skyledger {

// One record of a CSV file and the line it starts on.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// Splits CSV text (RFC 4180: fields in double quotes may hold separators, quotes doubled and line
// breaks; lines end in LF, CR LF or a lone CR). Blank lines are skipped; unquoted fields are
// trimmed. `file` names the file in messages. With `stopAfter` >= 0 the reading stops once it has
// that many records and one more, so a caller that allows no more sees the first one too many
// without the rest of a huge file being split.
Result<QList<CsvRecord>> parseCsv(const QString& text, const QString& file, QChar separator,
                                  qsizetype stopAfter = -1);

// A CSV file's bytes as spreadsheet programs save them: UTF-8 (with or without its mark), fields
// separated by commas, or by semicolons when the first line has semicolons and no comma.
Result<QList<CsvRecord>> readCsvBytes(QByteArray bytes, const QString& name, qsizetype stopAfter = -1);

} // namespace skyledger
