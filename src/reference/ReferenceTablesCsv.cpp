/*
 * Moves the reference tables between the program folder's database and a folder of CSV files, one
 * file per view and one for the exercise list. The export reads the whole database, then writes
 * file after file. The import parses and checks all the files into a ReferenceData first and turns
 * to the database only when every check has passed. The first fault found ends the work with an
 * error, and since the views are taken in the order of referenceViewNames(), that order decides
 * which fault is reported.
 */
#include "reference/ReferenceTablesCsv.h"

#include "base/BoundedFile.h"
#include "base/CsvFile.h"
#include "base/FileReplace.h"
#include "base/FileWriteLock.h"
#include "base/VbValue.h"
#include "reference/ReferenceErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString exercisesTable = u"ExercisesKLP"_s;
const QStringList belowHeader{u"height"_s, u"seconds"_s};
const QStringList exercisesHeader{u"exercise"_s, u"OpisKratko"_s};
// The corner counts as a field too, so a grid has at most 23 column keys.
constexpr qsizetype maxGridFields = 24;
// A profile table lists heights from the ground to a ceiling of some 20 km, a few tens of metres
// apart at the finest; every lookup of "Считать" reads the whole table, so a table far beyond that
// is a mistake (a column pasted a million times), refused before it slows every calculation.
constexpr qsizetype maxHeights = 1000;
// Exercise numbers are unique within 1..32767; a file larger than this holds something else.
constexpr qint64 maxCsvBytes = 16 * 1024 * 1024;

// Quotes a text only when it holds a comma, a quote or a line break, or has white space at either
// end, which a reader might drop. Inner quotes are doubled: 5, "круг" becomes "5, ""круг""".
QString csvField(const QString& v) {
    if (!v.contains(u',') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r') &&
        v.trimmed() == v)
        return v;
    QString q = v;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

// Gives the shortest digits that read back as the same double, so 0.1 is written as 0.1 and an
// export followed by an import keeps the value.
QString numberText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

Error fileError(const QString& file, int line, const QString& what) {
    return {u"Файл «"_s + file + u"», строка "_s + QString::number(line) + u": "_s + what, {}};
}

// The records of a CSV file of dir; with stopAfter >= 0 no more than that many and one.
Result<QList<CsvRecord>> readCsvFile(const QString& dir, const QString& name, qsizetype stopAfter = -1) {
    // name is also what the messages and the parser get, while the path is used for the file
    // access alone.
    const QString path = QDir(dir).filePath(name);
    const QFileInfo info(path);
    if (!info.exists())
        return Error{u"Не найден файл «"_s + name + u"» в папке «"_s + QDir::toNativeSeparators(dir) + u"»"_s,
                     {}};
    if (info.size() > maxCsvBytes)
        return Error{u"Файл «"_s + name + u"» занимает "_s + QString::number(info.size() / (1024 * 1024)) +
                         u" МБ, а справочная таблица не бывает больше "_s +
                         QString::number(maxCsvBytes / (1024 * 1024)) + u" МБ"_s,
                     {}};
    // A device or a pipe under the name is refused before anything is read from it.
    auto bytes = readBoundedFile(path, maxCsvBytes);
    if (!bytes) return bytes.error();
    return readCsvBytes(std::move(bytes.value()), name, stopAfter);
}

// The first record beyond the most heights a table may have (its header line comes first).
Status checkHeightCount(const QList<CsvRecord>& csv, const QString& file) {
    // A full table is 1001 records: the header and 1000 heights. The record at index 1001 is
    // therefore the first one too many, and its line is reported. The callers read with stopAfter
    // = 1001, which lets through that one extra record; with a lower limit an overlong table would
    // be cut short without an error.
    if (csv.size() <= maxHeights + 1) return {};
    return fileError(file, csv.at(maxHeights + 1).line,
                     u"в таблице больше "_s + QString::number(maxHeights) +
                         u" высот; таблица профиля полёта столько не содержит"_s);
}

// The line of a key already seen, rounded as the lookups compare keys; records the key otherwise.
std::optional<int> repeatedKey(QHash<int, int>& lineOf, double key, int line) {
    // Two keys that differ as written may still be equal here: 99.6 and 100.4 both round to 100,
    // so the second is refused. The key must have passed numberField() before, which keeps its
    // rounded value within the range of int.
    const int rounded = static_cast<int>(roundHalfEven(key));
    if (const auto it = lineOf.constFind(rounded); it != lineOf.cend()) return it.value();
    lineOf.insert(rounded, line);
    return std::nullopt;
}

// A field that must be a number whose rounding fits 16 bits.
Result<double> numberField(const CsvRecord& r, qsizetype index, const QString& file) {
    // The caller must have checked the number of fields, because index is used as it comes.
    const QString& text = r.fields.at(index);
    const auto v = strictNumber(text);
    if (!v || !std::isfinite(*v))
        return fileError(file, r.line,
                         u"поле "_s + QString::number(index + 1) + u" «"_s + text + u"» — не число"_s);
    // The limits apply to the rounded value, but the number is returned unrounded: 32767.4 passes
    // and stays 32767.4, while 32767.5 rounds to 32768 and is refused.
    const double rounded = roundHalfEven(*v);
    if (rounded < -32768 || rounded > 32767)
        return fileError(file, r.line, u"число "_s + text + u" вне пределов от −32768 до 32767"_s);
    return *v;
}

// The names are compared without regard to case. The field count is compared as well, because a
// single quoted field "height,seconds" would join to the same text as two separate ones.
Status checkNamesLine(const QList<CsvRecord>& records, const QString& file, const QStringList& names) {
    if (records.isEmpty()) return fileError(file, 1, u"файл пуст"_s);
    const CsvRecord& first = records.first();
    QStringList got = first.fields;
    if (got.size() != names.size() || got.join(u',').compare(names.join(u','), Qt::CaseInsensitive) != 0)
        return fileError(file, first.line, u"первая строка должна быть «"_s + names.join(u',') + u"»"_s);
    return {};
}

// Reads a table of height and seconds under a line of names. The records keep the order of the
// file and leave the names line out, unlike those of readGrid(), where the header is a record
// itself.
Result<TableRecords> readBelowCloud(const QString& dir, const QString& view) {
    const QString file = referenceCsvFileName(view);
    auto csv = readCsvFile(dir, file, maxHeights + 1);
    if (!csv) return csv.error();
    if (auto s = checkNamesLine(csv.value(), file, belowHeader); !s) return s.error();
    if (auto s = checkHeightCount(csv.value(), file); !s) return s.error();
    TableRecords records;
    QHash<int, int> lineOf;
    for (qsizetype i = 1; i < csv->size(); ++i) {
        const CsvRecord& r = csv->at(i);
        // Must come before the loop below, which takes fields 0 and 1 without looking at the size.
        if (r.fields.size() != 2)
            return fileError(file, r.line,
                             u"нужно 2 поля (высота, время), а их "_s + QString::number(r.fields.size()));
        QList<double> rec;
        for (qsizetype j = 0; j < 2; ++j) {
            auto v = numberField(r, j, file);
            if (!v) return v.error();
            rec.append(v.value());
        }
        // Only the height is a key; the same time may stand at several heights.
        if (const auto first = repeatedKey(lineOf, rec[0], r.line))
            return fileError(file, r.line,
                             u"высота "_s + numberText(rec[0]) + u" уже есть в строке "_s +
                                 QString::number(*first));
        records.append(rec);
    }
    // Reached when the file has its names line and nothing after it; the error points to the line
    // where the first record was expected.
    if (records.isEmpty()) return fileError(file, csv->first().line + 1, u"в таблице нет ни одной записи"_s);
    return records;
}

// Reads a grid whose first record is the corner value followed by the column keys, and whose
// further records are a height followed by the values. Shape and numbers are checked first, since
// the checks of corner and keys index into complete records.
Result<TableRecords> readGrid(const QString& dir, const QString& view) {
    const QString file = referenceCsvFileName(view);
    auto csv = readCsvFile(dir, file, maxHeights + 1);
    if (!csv) return csv.error();
    // The width and the header line are taken from the first record below, so an empty file has to
    // be turned away here.
    if (csv->isEmpty()) return fileError(file, 1, u"файл пуст"_s);
    if (auto s = checkHeightCount(csv.value(), file); !s) return s.error();
    const qsizetype width = csv->first().fields.size();
    const int headerLine = csv->first().line;
    if (width < 2)
        return fileError(file, headerLine,
                         u"первая строка — заголовок сетки: угловое значение, затем ключи столбцов"_s);
    if (width > maxGridFields)
        return fileError(file, headerLine,
                         u"полей "_s + QString::number(width) + u", а допускается не более "_s +
                             QString::number(maxGridFields));
    TableRecords records;
    // The header runs through this loop with the rest: its corner and keys must be numbers as
    // well, and it becomes records[0]. That keeps records[i] and csv->at(i) the same record, which
    // the height checks rely on to find the line.
    for (const CsvRecord& r : csv.value()) {
        if (r.fields.size() != width)
            return fileError(file, r.line,
                             u"полей "_s + QString::number(r.fields.size()) + u", а в заголовке "_s +
                                 QString::number(width));
        QList<double> rec;
        for (qsizetype j = 0; j < width; ++j) {
            auto v = numberField(r, j, file);
            if (!v) return v.error();
            rec.append(v.value());
        }
        records.append(rec);
    }
    if (records.size() < 2) return fileError(file, headerLine + 1, u"в сетке нет ни одной строки высот"_s);
    // The corner stays in the corner of both sorts of the lookup only when it is below every key.
    const double corner = records[0][0];
    // Compared after rounding, as the keys are elsewhere: with a corner of 0 a column key of 0.4
    // is refused, since both round to 0.
    for (qsizetype j = 1; j < width; ++j)
        if (!(roundHalfEven(corner) < roundHalfEven(records[0][j])))
            return fileError(file, headerLine,
                             u"угловое значение "_s + numberText(corner) + u" не меньше ключа столбца "_s +
                                 numberText(records[0][j]) + u" (первая строка — заголовок сетки)"_s);
    // All column keys stand on one line, so this map holds field numbers counted from 1 instead of
    // line numbers: index j is field j + 1.
    QHash<int, int> fieldOf;
    for (qsizetype j = 1; j < width; ++j)
        if (const auto first = repeatedKey(fieldOf, records[0][j], static_cast<int>(j + 1)))
            return fileError(file, headerLine,
                             u"ключ столбца "_s + numberText(records[0][j]) + u" в поле "_s +
                                 QString::number(j + 1) + u" уже есть в поле "_s + QString::number(*first));
    QHash<int, int> lineOf;
    // Starts at 1 to pass over the header record. Each height must lie above the corner and be
    // unique after rounding, like the column keys.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const int line = csv->at(i).line;
        if (!(roundHalfEven(corner) < roundHalfEven(records[i][0])))
            return fileError(file, line,
                             u"высота "_s + numberText(records[i][0]) + u" не больше углового значения "_s +
                                 numberText(corner));
        if (const auto first = repeatedKey(lineOf, records[i][0], line))
            return fileError(file, line,
                             u"высота "_s + numberText(records[i][0]) + u" уже есть в строке "_s +
                                 QString::number(*first));
    }
    return records;
}

// Reads without a record limit, so the size limit in readCsvFile() is what bounds this file.
Result<QList<QPair<int, QString>>> readExercises(const QString& dir) {
    const QString file = referenceCsvFileName(exercisesTable);
    auto csv = readCsvFile(dir, file);
    if (!csv) return csv.error();
    if (auto s = checkNamesLine(csv.value(), file, exercisesHeader); !s) return s.error();
    QList<QPair<int, QString>> exercises;
    QHash<int, int> lineOf;
    for (qsizetype i = 1; i < csv->size(); ++i) {
        const CsvRecord& r = csv->at(i);
        if (r.fields.size() != 2)
            return fileError(file, r.line,
                             u"нужно 2 поля (номер, описание), а их "_s + QString::number(r.fields.size()));
        const auto n = strictNumber(r.fields[0]);
        // 3.5 fails because it differs from its floor. A NaN would fail the same way, being
        // unequal even to itself, and an infinity would fail the range. After this test the cast
        // to int is exact.
        if (!n || *n != std::floor(*n) || *n < 1 || *n > 32767)
            return fileError(file, r.line,
                             u"номер упражнения «"_s + r.fields[0] + u"» — не целое число от 1 до 32767"_s);
        const int number = static_cast<int>(*n);
        if (lineOf.contains(number))
            return fileError(file, r.line,
                             u"упражнение "_s + QString::number(number) + u" уже есть в строке "_s +
                                 QString::number(lineOf.value(number)));
        // Trimming serves the test alone; the description is stored with the spaces it has in the
        // file.
        if (r.fields[1].trimmed().isEmpty()) return fileError(file, r.line, u"пустое описание упражнения"_s);
        lineOf.insert(number, r.line);
        exercises.append({number, r.fields[1]});
    }
    // Every recording looks its exercise up: an empty list would refuse them all.
    if (exercises.isEmpty())
        return fileError(file, csv->first().line + 1, u"в списке нет ни одного упражнения"_s);
    return exercises;
}

// Writes the lines as UTF-8, each ended by a line feed, the last one too. An error keeps the
// detail of the failed replacement and puts the path before its message.
Status writeCsv(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + '\n';
    if (Status replaced = replaceFile(path, bytes); !replaced)
        return Error{u"Не удалось записать файл «"_s + QDir::toNativeSeparators(path) + u"»: "_s +
                         replaced.error().message,
                     replaced.error().detail};
    return {};
}

QString numbersLine(const QList<double>& rec) {
    QStringList parts;
    for (double v : rec)
        parts << numberText(v);
    return parts.join(u',');
}

} // namespace

QString referenceCsvFileName(const QString& viewOrTable) {
    return viewOrTable + u".csv"_s;
}

// The database is read before the folder is made, so a failed read creates no folder. A failed
// write ends the export at that file, and the files written before it stay.
Result<QStringList> exportReferenceTables(const QString& programDir, const QString& dir) {
    auto data =
        readReferenceDatabase(QDir(programDir).filePath(QString::fromUtf16(ReferenceDatabaseFileName)));
    if (!data) return data.error();
    if (!QDir().mkpath(dir))
        return Error{u"Не удалось создать папку «"_s + QDir::toNativeSeparators(dir) + u"»"_s, {}};
    QStringList written;
    for (const QString& view : referenceViewNames()) {
        QStringList lines;
        // A grid brings its header along as its first record; a below-cloud table has no names
        // among its records and gets them here, as readBelowCloud() demands them.
        if (!isGridViewName(view)) lines << belowHeader.join(u',');
        for (const auto& rec : data->views.value(view))
            lines << numbersLine(rec);
        const QString name = referenceCsvFileName(view);
        if (auto s = writeCsv(QDir(dir).filePath(name), lines); !s) return s.error();
        written << name;
    }
    QStringList lines{exercisesHeader.join(u',')};
    // Only the description can hold commas or quotes, so it alone goes through csvField().
    for (const auto& [exercise, description] : data->exercises)
        lines << QString::number(exercise) + u',' + csvField(description);
    const QString name = referenceCsvFileName(exercisesTable);
    if (auto s = writeCsv(QDir(dir).filePath(name), lines); !s) return s.error();
    written << name;
    return written;
}

// Returns either the complete data or the first error; a partly filled ReferenceData is never
// handed out.
Result<ReferenceData> readReferenceCsv(const QString& dir) {
    if (!QFileInfo(dir).isDir())
        return Error{u"Не найдена папка «"_s + QDir::toNativeSeparators(dir) + u"»"_s, {}};
    ReferenceData data;
    for (const QString& view : referenceViewNames()) {
        auto records = isGridViewName(view) ? readGrid(dir, view) : readBelowCloud(dir, view);
        if (!records) return records.error();
        data.views.insert(view, records.value());
    }
    auto exercises = readExercises(dir);
    if (!exercises) return exercises.error();
    data.exercises = exercises.value();
    return data;
}

// The files are checked before the lock is taken, so a refused import neither waits for another
// one nor touches the database.
Status importReferenceTables(const QString& dir, const QString& programDir) {
    auto data = readReferenceCsv(dir);
    if (!data) return data.error();
    const QString path = QDir(programDir).filePath(QString::fromUtf16(ReferenceDatabaseFileName));
    // One import at a time; a temporary file a killed import left goes.
    auto lock = FileWriteLock::acquire(path);
    if (!lock) return lock.error();
    // Has to follow the lock: without it, this could delete the temporary file of an import still
    // running. The lock stays in scope until the new database is written.
    removeStaleTemporaries(path);
    return writeReferenceDatabase(path, data.value());
}

} // namespace skyledger
