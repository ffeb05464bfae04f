// Recording one flight into a logbook of 10,000 flights as "Записать" does it: take the logbook's
// lock, load the file, find the free block, write the flight with its empty block below, check the
// file is unchanged, keep a backup, save atomically.
#include "base/FileReplace.h"
#include "base/FileWriteLock.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "entry/EntryForm.h"
#include "entry/FlightRecording.h"
#include "logbook/LogbookBackups.h"
#include "logbook/LogbookFile.h"
#include "logbook/NewLogbook.h"
#include "logbook/RecordFlight.h"
#include "support/LogbookFixture.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/SheetClipboard.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr int kFlights = 10000;

void computedFlight(EntryForm& form, SharedState& state, const QString& date) {
    form.cboTyp.choose(u"Л-39"_s);
    form.txtDate = date;
    form.txtTpolChas = u"1"_s;
    form.txtTpolMin = u"05"_s;
    form.txtPol = u"1"_s;
    form.txtUpr = u"5"_s;
    form.selectOption(u"optPrivate"_s);
    form.selectOption(u"optForward"_s);
    form.selectOption(u"optDSMU"_s);
    form.txtHv = u"1200"_s;
    form.txtHn = u"600"_s;
    form.txtSMU.text = u"0.50"_s;
    form.txtObl.text = u"0.20"_s;
    form.txtZah = u"1"_s;
    form.txtPos = u"1"_s;
    form.cmdWriteEnabled = true;
    state.DayNightMark = u"Д"_s;
    state.SeatMark = u"П"_s;
    state.MaxAltitude = 1500;
    state.CloudAmount = 7;
    state.Visibility = 4.5f;
    state.ExerciseText = u"Упр.  5 КБП Зад.1 полёт по кругу"_s;
}

// The flight of such a form, as "Записать" hands it to the logbook.
Flight flightOn(const QString& date) {
    EntryForm form;
    SharedState state;
    computedFlight(form, state, date);
    auto flight = flightFromForm(form, state);
    if (!flight) std::abort();
    return flight.value();
}

// A logbook file of kFlights flights: two recorded, the second block copied down the sheet, and the
// empty formatted block after the last.
QString makeLogbook(const QTemporaryDir& dir) {
    SharedState state;
    RecordingProgress progress;
    xls::Workbook book = buildNewLogbook(state, progress);
    for (const QString& date : {u"24.09.04"_s, u"25.09.04"_s})
        if (!writeFlight(book, flightOn(date)).ok()) std::abort();
    xls::Worksheet& sheet = *book.sheet(u"Лист1"_s);
    const xls::CopiedBlock empty = xls::copyBlock(sheet, xls::a1(u"A13:U14"));
    const xls::CopiedBlock filled = xls::copyBlock(sheet, xls::a1(u"A11:U12"));
    int row = 12; // 0-based first row of the next block
    for (int i = 2; i < kFlights; ++i, row += 2)
        xls::pasteBlock(sheet, filled, {row, 0});
    xls::pasteBlock(sheet, empty, {row, 0});
    const QString path = logbookFilePath(dir.path(), u"Skyledger.xls"_s);
    if (!xls::saveWorkbook(book, path).ok()) std::abort();
    return path;
}

void BM_RecordIntoLogbookOf10000Flights(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = makeLogbook(dir);
    int day = 1;
    for (auto _ : bench) {
        const Flight flight = flightOn(u"%1.10.04"_s.arg(day % 28 + 1, 2, 10, QChar(u'0')));
        ++day;
        const auto recorded = recordFlight(path, flight);
        if (!recorded.ok()) bench.SkipWithError(recorded.error().text().toStdString().c_str());
    }
}
BENCHMARK(BM_RecordIntoLogbookOf10000Flights)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5); // mean, median and spread over the five

// The same recording without the write guard (no lock, no check against changes by others, no
// backup, no undo record): the baseline the guard's cost is read against.
void BM_RecordUnguarded(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = makeLogbook(dir);
    int day = 1;
    for (auto _ : bench) {
        const Flight flight = flightOn(u"%1.10.04"_s.arg(day % 28 + 1, 2, 10, QChar(u'0')));
        ++day;
        auto book = xls::loadWorkbook(path);
        if (!book.ok() || !writeFlight(book.value(), flight).ok() ||
            !xls::saveWorkbook(book.value(), path).ok())
            bench.SkipWithError("unguarded recording failed");
    }
}
BENCHMARK(BM_RecordUnguarded)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

// What the guard adds to a recording, alone: the lock taken and released, our leftovers looked for,
// and the file read again and compared with what was read before the save.
void BM_LockAndChangeCheck(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = makeLogbook(dir);
    const QByteArray loaded = test::fileBytes(path);
    for (auto _ : bench) {
        auto lock = FileWriteLock::acquire(path);
        removeStaleTemporaries(path);
        if (!lock.ok() || test::fileBytes(path) != loaded) bench.SkipWithError("lock or check failed");
    }
}
BENCHMARK(BM_LockAndChangeCheck)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// The copy kept before a write (its bytes written, synced and renamed into Backups/) and the hash
// of the new file for undo.
void BM_BackupAndUndoRecord(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = makeLogbook(dir);
    const QByteArray bytes = test::fileBytes(path);
    QDateTime time(QDate(2004, 9, 24), QTime(12, 0));
    for (auto _ : bench) {
        time = time.addSecs(1);
        const auto kept = keepBackup(path, bytes, WriteReason::recording(time.date()), time);
        if (!kept.ok()) bench.SkipWithError("backup failed");
        benchmark::DoNotOptimize(contentHash(bytes));
        bench.PauseTiming();
        if (kept.ok())
            if (const auto b = findBackup(path, kept.value())) QFile::remove(b->path);
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_BackupAndUndoRecord)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// The parts: reading the file, and the in-memory recording alone.
void BM_LoadLogbookOf10000Flights(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = makeLogbook(dir);
    for (auto _ : bench)
        benchmark::DoNotOptimize(xls::loadWorkbook(path).ok());
}
BENCHMARK(BM_LoadLogbookOf10000Flights)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteFlightInMemory(benchmark::State& bench) {
    QTemporaryDir dir;
    auto book = xls::loadWorkbook(makeLogbook(dir));
    const Flight flight = flightOn(u"01.10.04"_s);
    for (auto _ : bench)
        benchmark::DoNotOptimize(writeFlight(book.value(), flight).ok());
}
BENCHMARK(BM_WriteFlightInMemory)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
