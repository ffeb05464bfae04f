/*
 * Reads reference tables through SqliteReferenceTables from small SQLite files in temporary
 * folders, and checks the values, the error numbers and that reading leaves the file as it was.
 * The reader is given a folder and looks there for FlightTables1.db, so the broken databases are
 * written under that name too. One sample database is built before the tests and shared by several
 * of them; the tests of damaged or missing data make their own folder. Failures may come back as a
 * result or as a thrown VbError, and a small helper brings both to one form for comparison.
 */
#include "support/ReferenceFixture.h"

#include "entry/TableLookup.h"
#include "reference/ReferenceDatabase.h"
#include "reference/ReferenceErrors.h"
#include "reference/SqliteDatabase.h"
#include "reference/SqliteReferenceTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Folds both ways of failing into one VbError: a result whose ok() is false has its number and
// message copied out, a thrown VbError is caught. Success gives number 0, so a test that expects
// 3024 fails on a plain comparison. Exceptions of other types pass through.
template <typename F> VbError errorOf(F&& call) {
    try {
        const auto result = call();
        if (!result.ok()) return VbError{result.error().number, result.error().message};
    } catch (const VbError& e) {
        return e;
    }
    return {0, u"no error"_s};
}

// A file that can't be opened gives an empty array, unlike the 32 bytes of a SHA-256 digest, so a
// file that vanishes between two calls shows up as a difference.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A database made of the given SQL text, for the broken databases of the error tests.
QString makeDatabase(const QTemporaryDir& dir, const QString& sql) {
    const QString path = dir.filePath(u"FlightTables1.db"_s);
    const auto s = buildDatabaseFromSql(path, {sql});
    // On failure the error text takes the place of the path. missingObjects checks that the
    // returned string names an existing file and prints it if not, which puts the SQL error into
    // the test output.
    return s ? path : s.error().text();
}

} // namespace

class TestReferenceDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir sample_;

private slots:
    // Qt Test runs this slot first and skips the tests if it fails. The builder reports by string:
    // empty means success.
    void initTestCase() {
        QVERIFY(sample_.isValid());
        const QString error = test::buildSampleReferenceDatabase(sample_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The shipped tables cover what the form can hold: below-cloud heights from 0 to at least
    // 3000 m, grid keys up to 12000 m, bases from the lowest to 3000 m, times growing with height.
    void sampleTablesCoverTheForm() {
        SqliteReferenceTables tables(sample_.path());
        for (const QString& view : referenceViewNames()) {
            const TableRecords records = tables.records(view).value();
            QVERIFY2(!records.isEmpty(), qPrintable(view));
            for (const auto& rec : records)
                for (double v : rec)
                    QVERIFY2(v >= 0 && v <= 32767 && v == std::floor(v), qPrintable(view));
            // Views come in two shapes. A plain view has rows of height and time; a grid has cloud
            // tops in its first record and, from the second record on, a base followed by one time
            // per top.
            if (!isGridViewName(view)) {
                QCOMPARE(records.first().value(0), 0.0);
                QVERIFY2(records.last().value(0) >= 3000, qPrintable(view));
                // Heights must rise strictly, so no height occurs twice; neighbouring times may be
                // equal.
                for (qsizetype i = 1; i < records.size(); ++i) {
                    QVERIFY(records[i][0] > records[i - 1][0]);
                    QVERIFY2(records[i][1] >= records[i - 1][1], qPrintable(view));
                }
                continue;
            }
            const auto& header = records.first();
            QVERIFY(header.size() <= 24);
            QCOMPARE(header.first(), 0.0);
            QCOMPARE(header.last(), 12000.0); // an empty cloud top is 12000 m (a thickness up to it)
            QVERIFY(records.last().first() >= 3000);
            // Record 0 is the header, so the bases start at record 1. Cell 0 of a row is its base
            // and cell 1 has no time to its left, so the comparison along the row starts at cell
            // 2.
            for (qsizetype r = 1; r < records.size(); ++r) {
                QVERIFY(records[r][0] > 0);
                for (qsizetype j = 2; j < header.size(); ++j)
                    QVERIFY(records[r][j] >= records[r][j - 1]);
                // Row 1 has only the header above it, so comparing down a column starts at row 2.
                // The Л-39 grid is left out because its times fall as the base rises: at the top
                // 2000 m, 317 s for base 600 but 273 s for base 800.
                if (r > 1 && !view.endsWith(u"L39"))
                    for (qsizetype j = 1; j < header.size(); ++j)
                        QVERIFY(records[r][j] >= records[r - 1][j]);
            }
        }
    }

    void sampleExercisesReadBothWays() {
        SqliteReferenceTables tables(sample_.path());
        for (int n = 1; n <= 234; ++n) {
            const auto d = tables.exerciseDescription(n).value();
            QVERIFY2(d.has_value(), qPrintable(QString::number(n)));
            // The instructor's entry drops the first 10 characters, the crew entry the first 4.
            QVERIFY2(d->startsWith(u"КБП Зад."_s) && d->at(9) == u' ' && d->size() > 12, qPrintable(*d));
            // Characters 0 to 7 are "КБП Зад." and character 9 is a blank, so dropping 10 must
            // land on the text itself, while dropping 4 lands on "Зад.".
            QVERIFY(!d->mid(10).startsWith(u' '));
            QVERIFY(d->mid(4).startsWith(u"Зад."_s));
        }
        // A number outside 1 to 234 is not an error: the result is good and the optional inside it
        // is empty.
        QVERIFY(!tables.exerciseDescription(0).value().has_value());
        QVERIFY(!tables.exerciseDescription(235).value().has_value());
    }

    // End to end on the shipped Л-39 tables: base 700 m lies between the grid's bases 600 and
    // 800 (317 and 273 s at the top 2000 m), so the time in clouds is their mean; 700 m is a
    // below-cloud key (90 + (700 + 700²/12000)/12 + 700/8 = 239.3 s).
    void lookupsOnTheShippedDatabase() {
        SqliteReferenceTables tables(sample_.path());
        SharedState s;
        s.BelowCloudQuery = u"Z_Time_Pod_L39"_s;
        s.InCloudQuery = u"Z_Time_Obl_L39"_s;
        s.CloudBase = 700;
        s.CloudTop = 2000;
        s.CloudKey = 2000;
        s.MaxAltitude = 3000;
        s.FlightTime = 3600;
        QVERIFY(lookupCloudTimes(s, tables).ok());
        QCOMPARE(s.TimeBelowClouds.value(), 239);
        // Base 700 is halfway between the two rows, so (317 + 273) / 2 = 295.
        QCOMPARE(s.TimeInClouds.value(), 295);

        // The middle of 600 and 800 is 700, and the expected time equals the below-cloud time at
        // 700 m.
        s.HoodCloseHeight = 600;
        s.HoodOpenHeight = 800;
        QVERIFY(lookupHoodTime(s, tables).ok());
        QCOMPARE(s.TimeOutsideHood.value(), 239);
    }

    void readingLeavesTheFileAlone() {
        const QString path = QDir(sample_.path()).filePath(u"FlightTables1.db"_s);
        const QByteArray before = fileHash(path);
        SqliteReferenceTables tables(sample_.path());
        for (const QString& view : referenceViewNames())
            QVERIFY(tables.records(view).ok());
        QVERIFY(tables.exerciseDescription(5).ok());
        QCOMPARE(fileHash(path), before);
        // SQLite can place a journal or write-ahead log beside the database. The reader is still
        // alive here, so its destructor can't have removed such a file before the check.
        QCOMPARE(QDir(sample_.path()).entryList(QDir::Files), QStringList{u"FlightTables1.db"_s});
    }

    // Constructing the reader on an empty folder must succeed; the error comes with the read, 3024
    // for views and exercises alike. SQLite's plain open creates a missing file, hence the check
    // that the folder stays empty.
    void missingDatabaseIsNotCreated() {
        QTemporaryDir empty;
        SqliteReferenceTables tables(empty.path());
        VbError e = errorOf([&] { return tables.records(u"Z_Time_Pod_L39"_s); });
        QCOMPARE(e.number, 3024);
        QVERIFY2(e.description.contains(u"FlightTables1.db"_s), qPrintable(e.description));
        e = errorOf([&] { return tables.exerciseDescription(1); });
        QCOMPARE(e.number, 3024);
        QVERIFY(QDir(empty.path()).isEmpty());
    }

    void unreadableDatabaseIsAnError() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(u"FlightTables1.db"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // SQLite takes a zero-length file for a valid empty database, so the file gets 25
        // characters 100 times, 2500 bytes that are no SQLite header.
        f.write(QByteArray("not a database, just text").repeated(100));
        // QFile buffers what is written; closing it puts the bytes on disk before the reader opens
        // the file.
        f.close();
        SqliteReferenceTables tables(dir.path());
        const VbError e = errorOf([&] { return tables.records(u"Z_Time_Obl_Su24"_s); });
        QCOMPARE(e.number, 3049);
        QVERIFY2(e.description.contains(u"Не удалось прочитать базу данных"_s) &&
                     e.description.contains(u"FlightTables1.db"_s) &&
                     e.description.contains(u"not a database"_s),
                 qPrintable(e.description));
        // The same reader is asked again, so a first failed read must not change how the next one
        // is reported.
        QCOMPARE(errorOf([&] { return tables.exerciseDescription(1); }).number, 3049);
    }

    void missingObjects_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("ask"); // a view name, or "#" for the exercise lookup
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("names");
        QTest::newRow("view missing") << u"CREATE TABLE Pod_L39 (height, seconds);"_s << u"Z_Time_Pod_L39"_s
                                      << 3078 << u"«Z_Time_Pod_L39»"_s;
        // SQLite keeps a view whose table was dropped and fails when the view is read. The error
        // must name the view that was asked for, not the table beneath it.
        QTest::newRow("table under the view missing")
            << u"CREATE TABLE Pod_L39 (height, seconds); CREATE VIEW Z_Time_Pod_L39 AS SELECT * FROM Pod_L39;"
               u" DROP TABLE Pod_L39;"_s
            << u"Z_Time_Pod_L39"_s << 3078 << u"«Z_Time_Pod_L39»"_s;
        QTest::newRow("exercise table missing")
            << u"CREATE TABLE Other (a);"_s << u"#"_s << 3078 << u"«ExercisesKLP»"_s;
        // The table and its number column exist, so the error is 3265 for the column rather than
        // 3078 for the table.
        QTest::newRow("exercise column missing")
            << u"CREATE TABLE ExercisesKLP (exercise, Opis);"_s << u"#"_s << 3265 << u"OpisKratko"_s;
        QTest::newRow("text in a table")
            << u"CREATE TABLE Pod_L39 (height, seconds); INSERT INTO Pod_L39 VALUES"
               u" (0, 'abc'); CREATE VIEW Z_Time_Pod_L39 AS SELECT * FROM Pod_L39;"_s
            << u"Z_Time_Pod_L39"_s << 13 << u"seconds"_s;
        // Other does exist as a table, so 3078 here comes from the name not being a known view.
        QTest::newRow("unknown view name")
            << u"CREATE TABLE Other (a);"_s << u"Other"_s << 3078 << u"«Other»"_s;
    }
    void missingObjects() {
        QFETCH(QString, sql);
        QFETCH(QString, ask);
        QFETCH(int, number);
        QFETCH(QString, names);
        QTemporaryDir dir;
        const QString path = makeDatabase(dir, sql);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        SqliteReferenceTables tables(dir.path());
        // The two lookups return different result types, and a lambda needs one, so both are
        // reduced to a Status, which still offers the ok() and error() that errorOf uses.
        const VbError e = errorOf([&]() -> Status {
            if (ask == u"#") {
                const auto description = tables.exerciseDescription(1);
                return description ? Status() : Status(description.error());
            }
            const auto records = tables.records(ask);
            return records ? Status() : Status(records.error());
        });
        QCOMPARE(e.number, number);
        QVERIFY2(e.description.contains(names), qPrintable(e.description));
    }

    // Only the twelve known view names are turned into SQL; anything else, however it is
    // written, is reported as missing and the database stays as it was.
    void viewNamesNeverReachSql() {
        QTemporaryDir dir;
        QVERIFY(test::buildSampleReferenceDatabase(dir.path()).isEmpty());
        const QString path = QDir(dir.path()).filePath(u"FlightTables1.db"_s);
        const QByteArray before = fileHash(path);
        SqliteReferenceTables tables(dir.path());
        // The last two names exist in the file, SQLite's schema table and the table under a view,
        // so a query built from them would succeed instead of giving 3078.
        for (const QString& name :
             {u"Z_Time_Pod_L39\"; DROP TABLE Pod_L39; --"_s, u"Z_Time_Pod_L39 UNION SELECT 1, 2"_s,
              u"sqlite_master"_s, u"Pod_L39"_s}) {
            const VbError e = errorOf([&] { return tables.records(name); });
            QCOMPARE(e.number, 3078);
            QVERIFY(e.description.contains(name));
        }
        QCOMPARE(fileHash(path), before);
        QVERIFY(!tables.records(u"Z_Time_Pod_L39"_s).value().isEmpty());
    }

    // The exercise field's text becomes a number before it reaches the database ("the number of
    // the text"), and the number is bound as a parameter.
    void exerciseTextReachesTheDatabaseAsANumber() {
        SqliteReferenceTables tables(sample_.path());
        const int number = static_cast<int>(leadingNumber(u"1; DROP TABLE ExercisesKLP"_s));
        QCOMPARE(number, 1);
        QCOMPARE(tables.exerciseDescription(number).value(), tables.exerciseDescription(1).value());
        QVERIFY(tables.exerciseDescription(234).value().has_value());
        // An inner quote is doubled and the whole is wrapped in quotes: a"b becomes "a""b".
        QCOMPARE(quoteSqlIdentifier(u"a\"b"_s), u"\"a\"\"b\""_s);
    }

    // Nothing in this table forbids the second row for 7, and the earlier one must be returned. A
    // NULL text counts as found but empty, unlike an unknown number, which gives an empty
    // optional.
    void firstExerciseRowWins() {
        QTemporaryDir dir;
        makeDatabase(dir, u"CREATE TABLE ExercisesKLP (exercise, OpisKratko); INSERT INTO ExercisesKLP VALUES"
                          u" (7, 'первое'), (7, 'второе'), (8, NULL);"_s);
        SqliteReferenceTables tables(dir.path());
        QCOMPARE(tables.exerciseDescription(7).value(), std::optional<QString>(u"первое"_s));
        QCOMPARE(tables.exerciseDescription(8).value(), std::optional<QString>(QString()));
    }

    void writeFailureLeavesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"no-such-folder/FlightTables1.db"_s);
        QVERIFY(!writeReferenceDatabase(path, {}).ok());
        QVERIFY(!QFile::exists(path));
        // Here the folder exists but the SQL is incomplete, so a file begun before the error must
        // be gone afterwards.
        QVERIFY(!buildDatabaseFromSql(dir.filePath(u"FlightTables1.db"_s), {u"CREATE TABLE ("_s}).ok());
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReferenceDatabase)
#include "tst_ReferenceDatabase.moc"
