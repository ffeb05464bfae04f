#include "cli/CliCommands.h"
#include "cli/EntryFormReport.h"
#include "cli/RecordReport.h"

#include "cli/FlightImport.h"

#include "base/CsvFile.h"
#include "base/ParallelRun.h"
#include "entry/FlightRecording.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookWrite.h"
#include "reference/MemoryReferenceTables.h"
#include "reference/ReferenceDatabase.h"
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

// The form of one flight line: the control names of the non-empty cells and their values, in
// the order of the columns (an empty cell leaves the field as a fresh form has it).
FormInput filledCells(const QStringList& header, const QStringList& fields) {
    FormInput input;
    input.names.reserve(header.size());
    input.values.reserve(header.size());
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (fields.at(i).isEmpty()) continue;
        input.names.append(header.at(i));
        input.values.append(fields.at(i));
    }
    return input;
}

// The flight of one CSV line: the form filled with its cells, "Считать", and the form read as
// "Записать" reads it; or why the line would be refused.
Result<Flight> flightOfLine(const CliContext& ctx, const QStringList& header, const CsvRecord& record,
                            SharedState& state, ReferenceTables& tables) {
    if (record.fields.size() != header.size())
        return Error{u"полей "_s + QString::number(record.fields.size()) + u", а столбцов "_s +
                         QString::number(header.size()) + u"."_s,
                     {}};
    EntryForm form;
    if (const QString why = fillEntryForm(ctx.today, filledCells(header, record.fields), form, state);
        !why.isEmpty())
        return Error{why, {}};
    ScriptedDialogs dialogs;
    const auto run = runCalculation(form, state, dialogs, tables);
    if (!run) return run.error();
    if (!form.cmdWriteEnabled) {
        QString why = u"после расчёта кнопка «Записать» недоступна"_s;
        if (const auto& refusal = run->writeRefusal)
            why += u" ("_s + refusal->title + u": "_s + refusal->text + u")"_s;
        return Error{why + u"."_s, {}};
    }
    if (Status prepared = prepareExerciseText(form, state, tables); !prepared) return prepared.error();
    return flightFromForm(form, state);
}

} // namespace

Result<QList<ImportedFlight>> importFlights(const CliContext& ctx, QList<CsvRecord> records,
                                            const QString& csvName) {
    const QStringList header = records.isEmpty() ? QStringList() : records.first().fields;
    SharedState state;
    ScriptedDialogs noDialogs;
    if (Status present = ensureLogbookForCli(ctx, state, noDialogs); !present) return present.error();
    const QString logbookPath = logbookFilePath(ctx.programDir, state.LogbookFileName);
    // One write from the load to the save: no other writer in between, the file checked unchanged.
    auto write = LogbookWrite::begin(logbookPath);
    if (!write) return write.error();
    auto book = write->load();
    if (!book)
        return Error{u"Аэротетрадь "_s + QDir::toNativeSeparators(logbookPath) + u" не открывается: "_s +
                         book.error().text() + u" Ничего не записано."_s,
                     {}};

    // The tables do not change during an import: read whole once, they answer every line from
    // memory. A database that does not read whole is asked line by line, so that a line fails with
    // the calculation's own message.
    SqliteReferenceTables database(ctx.programDir);
    std::optional<MemoryReferenceTables> memory;
    if (auto data = readReferenceDatabase(database.databasePath()))
        memory.emplace(std::move(data->views), std::move(data->exercises));
    ReferenceTables& tables = memory ? static_cast<ReferenceTables&>(*memory) : database;
    // A line's flight is made ("Считать", then the form read as "Записать" reads it) on the other
    // core while the flights before it are written into the book: the two halves take about as long.
    // Each line is made after the one before it, as the form would be, since the calculation keeps
    // some values between lines.
    const qsizetype lines = std::max<qsizetype>(records.size() - 1, 0);
    std::vector<std::optional<Result<Flight>>> flights(static_cast<size_t>(lines));
    const auto makeFlight = [&](int i) -> bool {
        const CsvRecord& record = records.at(i + 1);
        auto& made = flights[size_t(i)];
        made = flightOfLine(ctx, header, record, state, tables);
        return made->ok();
    };
    FlightAppender appender(book.value());
    QList<ImportedFlight> imported;
    imported.reserve(lines);
    // A line's fields go once its flight is written, and the growing logbook takes their memory.
    // The list is made this call's own first: the other core reads it meanwhile, so it must not
    // move when a line is cleared.
    records.detach();
    std::optional<Error> refusal;
    const auto writeFlight = [&](int i) -> bool {
        const int line = records.at(i + 1).line;
        const Result<Flight>& made = *flights[size_t(i)];
        const auto recorded = made ? appender.append(made.value()) : Result<RecordedFlight>(made.error());
        if (!recorded) {
            refusal = Error{u"Файл «"_s + csvName + u"», строка "_s + QString::number(line) + u": "_s +
                                recorded.error().text() + u" Импорт остановлен, аэротетрадь не изменена."_s,
                            {}};
            return false;
        }
        imported.append({line, recorded.value()});
        records[i + 1].fields = QStringList();
        return true;
    };
    runPipelined(static_cast<int>(lines), makeFlight, writeFlight);
    if (refusal) return *refusal;
    // Let go together once both halves are done, not one by one while the other core is allocating.
    flights = {};

    records = {};
    if (auto saved = write->save(book.value()); !saved)
        return Error{u"Аэротетрадь "_s + QDir::toNativeSeparators(logbookPath) + u" не сохранена: "_s +
                         saved.error().text() + u" Ничего не записано."_s,
                     {}};
    return imported;
}

namespace {

// The flights of a CSV file (one flight a line, the entry form's control names as column headers)
// recorded in file order by importFlights; prints where each went.
int runImport(CliContext& ctx, const CommandLine& line) {
    const QStringList args = line.arguments();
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
    auto records = readCsvBytes(csv.readAll(), csvName);
    if (!records) return refuse(records.error().text() + u". Ничего не записано."_s);
    if (records->isEmpty()) return refuse(u"Файл «"_s + csvName + u"» пуст. Ничего не записано."_s);
    if (const QString why = checkHeader(records->first().fields); !why.isEmpty())
        return refuse(u"Файл «"_s + csvName + u"», строка 1: "_s + why + u" Ничего не записано."_s);

    const auto imported = importFlights(ctx, std::move(records.value()), csvName);
    if (!imported) return refuse(imported.error().text());
    if (ctx.json) {
        QJsonArray flights;
        for (const ImportedFlight& f : imported.value()) {
            QJsonObject flight = recordedFlightJson(f.recorded);
            flight.insert(u"line"_s, f.line);
            flights.append(flight);
        }
        ctx.out << QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"imported"_s, flights.size()}, {u"flights"_s, flights}})
                .toJson(QJsonDocument::Indented));
    } else {
        // One flush at the end, not a write for each of thousands of lines.
        for (const ImportedFlight& f : imported.value())
            ctx.out << u"Строка "_s << f.line << u": "_s << recordedFlightText(f.recorded) << u'\n';
        ctx.out << u"Записано полётов: "_s << imported->size() << Qt::endl;
    }
    return ExitOk;
}

} // namespace

Command importCommand() {
    return {u"import"_s,
            u"ФАЙЛ.csv"_s,
            u"записать полёты из CSV-файла (все или ни одного)"_s,
            {},
            {{u"ФАЙЛ.csv"_s,
              u"первая строка — имена полей формы (cboTyp, txtTpolChas, ...), далее полёт в строке"_s}},
            1,
            1,
            {},
            runImport};
}

} // namespace skyledger::cli
