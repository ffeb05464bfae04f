/*
 * Loads the workbook named by the first argument and saves it to the path in the second, stopping
 * at the first failure. The two indexes rely on minArguments = 2, which CommandLine::parse
 * enforces.
 */
#include "cli/CliCommands.h"

#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Reads a workbook and writes it back through the engine.
int runResave(CliContext& ctx, const CommandLine& line) {
    const QStringList args = line.arguments();
    const Result<xls::Workbook> book = xls::loadWorkbook(args[0]);
    if (!book) {
        ctx.err << book.error().text() << Qt::endl;
        return ExitRefused;
    }
    // Reached only when the whole input has been read, so an input that fails to load never causes
    // a write to the output path.
    const Status saved = xls::saveWorkbook(book.value(), args[1]);
    if (!saved) {
        ctx.err << saved.error().text() << Qt::endl;
        return ExitRefused;
    }
    ctx.out << u"Книга записана: "_s << QDir::toNativeSeparators(args[1]) << Qt::endl;
    return ExitOk;
}

} // namespace

Command resaveCommand() {
    return {.name = u"resave"_s,
            .synopsis = u"ВХОД.xls ВЫХОД.xls"_s,
            .summary = u"прочитать книгу и записать заново"_s,
            .arguments = {{u"ВХОД.xls"_s, u"книга, которую прочитать"_s},
                          {u"ВЫХОД.xls"_s, u"файл, в который записать"_s}},
            .minArguments = 2,
            .maxArguments = 2,
            .run = runResave};
}

} // namespace skyledger::cli
