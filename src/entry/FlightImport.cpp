#include "entry/FlightImport.h"

#include "base/BoundedFile.h"
#include "base/CsvFile.h"
#include "base/DateText.h"
#include "base/Progress.h"
#include "entry/FlightRecording.h"
#include "entry/ScriptedEntry.h"
#include "logbook/LogbookGrid.h"
#include "logbook/LogbookWrite.h"
#include "reference/MemoryReferenceTables.h"
#include "reference/ReferenceDatabase.h"
#include "reference/SqliteReferenceTables.h"
#include "workbook/model/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kNothingWritten = u" Ничего не записано."_s;

// Why a column header cannot be used, or an empty text: the entry form's fields and options by
// their control names, each once.
QString checkHeader(const QStringList& header) {
    QSet<QString> seen;
    for (const QString& name : header) {
        if (!isEntryField(name))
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
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (fields.at(i).isEmpty()) continue;
        input.names.append(header.at(i));
        input.values.append(fields.at(i));
    }
    return input;
}

// The flight of one CSV line: the form filled with its cells, "Считать", and the form read as
// "Записать" reads it; or why the line would be refused.
Result<Flight> flightOfLine(const QDate& today, const QStringList& header, const CsvRecord& record,
                            SharedState& state, ReferenceTables& tables) {
    if (record.fields.size() != header.size())
        return Error{u"полей "_s + QString::number(record.fields.size()) + u", а столбцов "_s +
                         QString::number(header.size()) + u"."_s,
                     {}};
    EntryForm form;
    if (const QString why = fillEntryForm(today, filledCells(header, record.fields), form, state);
        !why.isEmpty())
        return Error{why, {}};
    ScriptedDialogs dialogs;
    const auto run = runCalculation(form, state, dialogs, tables, today);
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

Result<QList<ImportedFlight>> importFlights(const FlightImportRequest& request) {
    const QString csvName = QFileInfo(request.csvPath).fileName();
    const auto lineError = [&](int line, const QString& why) {
        return Error{u"Файл «"_s + csvName + u"», строка "_s + QString::number(line) + u": "_s + why, {}};
    };
    auto bytes = readBoundedFile(request.csvPath, kMaxImportFileBytes);
    if (!bytes) return Error{bytes.error().message + kNothingWritten, bytes.error().detail};

    // One write from the load to the save: no other writer in between, the file checked unchanged.
    const QString shownLogbook = QDir::toNativeSeparators(request.logbookPath);
    auto write = LogbookWrite::begin(request.logbookPath);
    if (!write) return write.error();
    auto book = write->load();
    if (!book)
        return Error{u"Аэротетрадь "_s + shownLogbook + u" не открывается: "_s + book.error().text() +
                         kNothingWritten,
                     {}};
    FlightAppender appender(book.value());
    const int room = appender.room();

    // The header, as many flights as the sheet has room for, and one more to tell that they do not fit.
    auto records = readCsvBytes(std::move(bytes.value()), csvName, room + 1);
    if (!records) return Error{records.error().text() + u"."_s + kNothingWritten, {}};
    if (records->isEmpty()) return Error{u"Файл «"_s + csvName + u"» пуст."_s + kNothingWritten, {}};
    const QStringList header = records->first().fields;
    if (const QString why = checkHeader(header); !why.isEmpty()) return lineError(1, why + kNothingWritten);
    if (records->size() > room + 1)
        return lineError(records->at(room + 1).line,
                         u"на листе «"_s + kFlightSheet + u"» осталось место не больше чем для "_s +
                             QString::number(room) +
                             u" полётов, а в файле их больше. Импорт остановлен, аэротетрадь не изменена."_s);

    // The tables do not change during an import: read whole once, they answer every line from
    // memory. A database that does not read whole is asked line by line, so that a line fails with
    // the calculation's own message.
    SqliteReferenceTables database(request.programDir);
    std::optional<MemoryReferenceTables> memory;
    if (auto data = readReferenceDatabase(database.databasePath()))
        memory.emplace(std::move(data->views), std::move(data->exercises));
    ReferenceTables& tables = memory ? static_cast<ReferenceTables&>(*memory) : database;

    // Each line is made after the one before it, as the form would be: the calculation keeps some
    // values between lines.
    SharedState state;
    QList<ImportedFlight> imported;
    imported.reserve(records->size() - 1);
    const int flights = static_cast<int>(records->size() - 1);
    // About a hundred steps however long the file, so that showing them costs nothing.
    const int step = std::max(1, flights / 100);
    if (request.progress) {
        request.progress->setRange(0, flights);
        request.progress->setValue(0);
        request.progress->setVisible(true);
    }
    for (qsizetype i = 1; i < records->size(); ++i) {
        CsvRecord& record = records.value()[i];
        const auto flight = flightOfLine(request.today, header, record, state, tables);
        const auto recorded =
            flight ? appender.append(flight.value()) : Result<RecordedFlight>(flight.error());
        if (!recorded)
            return lineError(record.line,
                             recorded.error().text() + u" Импорт остановлен, аэротетрадь не изменена."_s);
        imported.append({record.line, recorded.value()});
        // The line's fields go once its flight is written, and the growing logbook takes their memory.
        record.fields = QStringList();
        if (request.progress && (i % step == 0 || i == flights)) {
            request.progress->setStatus(u"Записано полётов: %1 из %2"_s.arg(i).arg(flights));
            request.progress->setValue(static_cast<int>(i));
        }
    }
    if (request.progress) request.progress->setStatus(u"Аэротетрадь сохраняется…"_s);
    records.value() = QList<CsvRecord>();
    if (auto saved = write->save(book.value(), WriteReason::import(int(imported.size()))); !saved)
        return Error{u"Аэротетрадь "_s + shownLogbook + u" не сохранена: "_s + saved.error().text() +
                         kNothingWritten,
                     {}};
    return imported;
}

QString importSummary(const QList<ImportedFlight>& imported) {
    if (imported.isEmpty()) return u"В файле нет ни одного полёта: ничего не добавлено."_s;
    std::optional<QDate> first, last;
    QString firstText, lastText;
    for (const ImportedFlight& f : imported) {
        const std::optional<QDate> date = parseDateText(f.recorded.flightDate);
        if (!date) continue;
        if (!first || *date < *first) first = date, firstText = f.recorded.flightDate;
        if (!last || *date > *last) last = date, lastText = f.recorded.flightDate;
    }
    const RecordedFlight& top = imported.first().recorded;
    const RecordedFlight& bottom = imported.last().recorded;
    const int firstRow = top.captionRow.value_or(top.firstRow);
    QString text = u"Добавлено полётов: %1 (строки файла %2–%3)"_s.arg(imported.size())
                       .arg(imported.first().line)
                       .arg(imported.last().line);
    if (first)
        text += firstText == lastText ? u", %1"_s.arg(firstText) : u", с %1 по %2"_s.arg(firstText, lastText);
    return text + u"; %1, строки %2–%3."_s.arg(top.sheet).arg(firstRow).arg(bottom.firstRow + 1);
}

} // namespace skyledger
