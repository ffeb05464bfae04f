/*
 * Writes an empty logbook to disk and reads files back as raw bytes, so that contents can be
 * compared exactly.
 */
#include "support/LogbookFixture.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "logbook/LogbookFile.h"
#include "logbook/NewLogbook.h"
#include "workbook/biff/XlsSave.h"

#include <QFile>

namespace skyledger::test {

QString writeNewLogbook(const QString& programDir) {
    SharedState state;
    RecordingProgress progress;
    const xls::Workbook book = buildNewLogbook(state, progress);
    // The name comes from the same state that was passed to buildNewLogbook.
    const Status saved = xls::saveWorkbook(book, logbookFilePath(programDir, state.LogbookFileName));
    return saved ? QString() : saved.error().text();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace skyledger::test
