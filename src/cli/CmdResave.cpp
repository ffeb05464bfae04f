/*
 * Loads a workbook and saves it again with no edit in between, so the output shows what a round
 * trip through the reader and writer keeps.
 */
#include "cli/CliCommands.h"

#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

// resave IN.xls OUT.xls: reads a workbook and writes it back through the engine.
int cmdResave(CliContext& ctx, const QStringList& args) {
    // A wrong word count is the one bad-arguments exit; a workbook that cannot be loaded or saved
    // ends in ExitRefused.
    if (args.size() != 2) {
        ctx.err << u"Использование: resave ВХОД.xls ВЫХОД.xls"_s << Qt::endl;
        return ExitBadArguments;
    }
    const Result<xls::Workbook> book = xls::loadWorkbook(args[0]);
    if (!book) {
        ctx.err << book.error().text() << Qt::endl;
        return ExitRefused;
    }
    const Status saved = xls::saveWorkbook(book.value(), args[1]);
    if (!saved) {
        ctx.err << saved.error().text() << Qt::endl;
        return ExitRefused;
    }
    ctx.out << u"Книга записана: "_s << QDir::toNativeSeparators(args[1]) << Qt::endl;
    return ExitOk;
}

} // namespace skyledger::cli
