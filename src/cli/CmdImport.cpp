#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"
#include "cli/RecordReport.h"

#include "base/CsvFile.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookWrite.h"
#include "reference/SqliteReferenceTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Why a column header cannot be used, or an empty text: the entry form's fields and options by
// their control names.
QString checkHeader(const QStringList& header) {
    const EntryForm form;
    QSet<QString> seen;
    for (const QString& name : header) {
        if (!form.text(name) && !form.option(name))
            return u"Столбец «"_s + name +
                   u"» — не поле формы ввода (ожидаются имена вроде cboTyp, txtTpolChas, "_s
                   u"optDSMU, txtDate)."_s;
        if (seen.contains(name)) return u"Столбец «"_s + name + u"» повторяется."_s;
        seen.insert(name);
    }
    return {};
}

// The form of one flight line: the non-empty cells as NAME=VALUE, in the order of the columns.
QStringList assignmentsOf(const QStringList& header, const QStringList& fields) {
    QStringList out;
    for (qsizetype i = 0; i < header.size(); ++i)
        if (!fields.at(i).isEmpty()) out.append(header.at(i) + u'=' + fields.at(i));
    return out;
}

} // namespace

// import FILE.csv: records the flights of a CSV file (one flight a line, the entry form's control
// names as column headers) in file order, as "Считать" and "Записать" would. All or nothing: the
// flights are written into the logbook in memory and saved once at the end; the first line that
// would be refused stops the import with its line number and leaves the logbook file unchanged.
int cmdImport(CliContext& ctx, const QStringList& args) {
    if (args.size() != 1) {
        ctx.err << u"Использование: skyledger-cli import ФАЙЛ.csv"_s << Qt::endl;
        return ExitBadArguments;
    }
    const auto refuse = [&](const QString& why) {
        if (ctx.json)
            ctx.out << QString::fromUtf8(QJsonDocument(QJsonObject{{u"imported"_s, 0}, {u"error"_s, why}})
                                             .toJson(QJsonDocument::Indented));
        ctx.err << why << Qt::endl;
        return ExitRefused;
    };

    const QString csvPath = args.first();
    const QString csvName = QFileInfo(csvPath).fileName();
    QFile csv(csvPath);
    if (!QFileInfo(csvPath).isFile() || !csv.open(QIODevice::ReadOnly))
        return refuse(u"Файл «"_s + QDir::toNativeSeparators(csvPath) +
                      u"» не читается. Ничего не записано."_s);
    const auto records = readCsvBytes(csv.readAll(), csvName);
    if (!records) return refuse(records.error().text() + u". Ничего не записано."_s);
    if (records->isEmpty()) return refuse(u"Файл «"_s + csvName + u"» пуст. Ничего не записано."_s);
    const QStringList header = records->first().fields;
    if (const QString why = checkHeader(header); !why.isEmpty())
        return refuse(u"Файл «"_s + csvName + u"», строка 1: "_s + why + u" Ничего не записано."_s);

    SharedState state;
    ScriptedDialogs noDialogs;
    if (Status present = ensureLogbookForCli(ctx, state, noDialogs); !present)
        return refuse(present.error().text());
    const QString logbookPath = logbookFilePath(ctx.programDir, state.LogbookFileName);
    auto write = LogbookWrite::begin(logbookPath);
    if (!write) return refuse(write.error().text());
    auto book = write->load();
    if (!book)
        return refuse(u"Аэротетрадь "_s + QDir::toNativeSeparators(logbookPath) + u" не открывается: "_s +
                      book.error().text() + u" Ничего не записано."_s);

    SqliteReferenceTables tables(ctx.programDir);
    QJsonArray flights;
    QStringList lines;
    for (qsizetype i = 1; i < records->size(); ++i) {
        const CsvRecord& record = records->at(i);
        const auto lineRefusal = [&](const QString& why) {
            return refuse(u"Файл «"_s + csvName + u"», строка "_s + QString::number(record.line) + u": "_s +
                          why + u" Импорт остановлен, аэротетрадь не изменена."_s);
        };
        if (record.fields.size() != header.size())
            return lineRefusal(u"полей "_s + QString::number(record.fields.size()) + u", а столбцов "_s +
                               QString::number(header.size()) + u"."_s);
        EntryForm form;
        if (const QString why = fillEntryForm(ctx, assignmentsOf(header, record.fields), form, state);
            !why.isEmpty())
            return lineRefusal(why);
        ScriptedDialogs dialogs;
        const auto run = runCalculation(form, state, dialogs, tables);
        if (!run) return lineRefusal(run.error().text());
        if (!form.cmdWriteEnabled) {
            QString why = u"после расчёта кнопка «Записать» недоступна"_s;
            if (const auto& refusal = run->writeRefusal)
                why += u" ("_s + refusal->title + u": "_s + refusal->text + u")"_s;
            return lineRefusal(why + u"."_s);
        }
        if (Status prepared = prepareExerciseText(form, state, tables); !prepared)
            return lineRefusal(prepared.error().text());
        const auto recorded = writeFlight(book.value(), form, state);
        if (!recorded) return lineRefusal(recorded.error().text());
        QJsonObject flight = recordedFlightJson(recorded.value());
        flight.insert(u"line"_s, record.line);
        flights.append(flight);
        lines.append(u"Строка "_s + QString::number(record.line) + u": "_s +
                     recordedFlightText(recorded.value()));
    }

    if (auto saved = write->save(book.value()); !saved)
        return refuse(u"Аэротетрадь "_s + QDir::toNativeSeparators(logbookPath) + u" не сохранена: "_s +
                      saved.error().text() + u" Ничего не записано."_s);
    if (ctx.json) {
        ctx.out << QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"imported"_s, flights.size()}, {u"flights"_s, flights}})
                .toJson(QJsonDocument::Indented));
    } else {
        for (const QString& line : std::as_const(lines))
            ctx.out << line << Qt::endl;
        ctx.out << u"Записано полётов: "_s << flights.size() << Qt::endl;
    }
    return ExitOk;
}

} // namespace skyledger::cli
