/*
 * Runs `tables export` and `tables import` through the CLI against a sample reference database and
 * checks exit codes, messages and what is left on disk. The setup step builds the database in one
 * folder and exports it once into another, and the tests share both. A test that needs altered
 * files copies the export first, and the refused imports aim at the shared database precisely to
 * show that it stays unchanged. Any test that modified either folder would therefore break the
 * ones after it.
 */
#include "support/CliRunner.h"
#include "support/ReferenceFixture.h"

#include "reference/ReferenceDatabase.h"
#include "reference/SqliteDatabase.h"
#include "reference/SqliteReferenceTables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file, so a comparison with
// known content also catches a missing file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, and the QFile is closed on return, so the CLI run that follows sees all
// of it. A failed QVERIFY marks the test as failed but returns only from this helper; the caller
// goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every row of every table and view of a database file, in a stable order, as text.
QStringList allRows(const QString& path) {
    QStringList out;
    auto db = SqliteDatabase::openReadOnly(path);
    // The failure becomes a line of the result, so a failed comparison shows the reason instead of
    // stopping here.
    if (!db) return {u"cannot open: "_s + db.error().text()};
    auto objects = db->prepare(u"SELECT type, name FROM sqlite_master ORDER BY name"_s);
    QStringList names;
    while (objects->step().value()) {
        // The type is part of the text, so a view rebuilt as a table counts as a difference.
        out << objects->columnText(0) + u' ' + objects->columnText(1);
        names << objects->columnText(1);
    }
    for (const QString& name : names) {
        // A table name cannot be bound as an SQL parameter, so it is quoted into the statement.
        auto rows = db->prepare(u"SELECT * FROM "_s + quoteSqlIdentifier(name));
        while (rows->step().value()) {
            QStringList fields;
            for (int c = 0; c < rows->columnCount(); ++c)
                fields << rows->columnName(c) + u'=' + rows->columnText(c);
            // A row 1, 2 of table T with columns a and b becomes "T: a=1|b=2"; with the names
            // included, a renamed or reordered column shows up too.
            out << name + u": "_s + fields.join(u'|');
        }
    }
    return out;
}

} // namespace

class TestCliTables : public QObject {
    Q_OBJECT
    QTemporaryDir program_;
    // The good export. Tests read it or copy from it and never write into it.
    QTemporaryDir csv_;
    QString dbPath_;

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so they may rely on
    // the database and the export being there.
    void initTestCase() {
        QVERIFY(program_.isValid() && csv_.isValid());
        const QString error = test::buildSampleReferenceDatabase(program_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        dbPath_ = QDir(program_.path()).filePath(u"FlightTables1.db"_s);
        const auto run = test::runCli({u"tables"_s, u"export"_s, csv_.path()}, program_.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }

    void exportWritesOneFilePerTable() {
        QStringList files = QDir(csv_.path()).entryList(QDir::Files, QDir::Name);
        // Six aircraft types with two tables each, Z_Time_Pod_ and Z_Time_Obl_, make 12; the
        // exercise list is the thirteenth.
        QCOMPARE(files.size(), 13);
        QVERIFY(files.contains(u"ExercisesKLP.csv"_s));
        QVERIFY(files.contains(u"Z_Time_Obl_MiG31.csv"_s));
        const QByteArray grid = readBytes(QDir(csv_.path()).filePath(u"Z_Time_Obl_L39.csv"_s));
        QVERIFY(grid.startsWith("0,100,200,")); // the grid's header record comes first
        const QByteArray below = readBytes(QDir(csv_.path()).filePath(u"Z_Time_Pod_Su24.csv"_s));
        QVERIFY(below.startsWith("height,seconds\n0,120\n"));
        const QString exercises =
            QString::fromUtf8(readBytes(QDir(csv_.path()).filePath(u"ExercisesKLP.csv"_s)));
        QVERIFY(exercises.startsWith(u"exercise,OpisKratko\n1,КБП Зад.1 "_s));
    }

    // Export, then import into another program folder: the same objects with the same rows.
    // Exporting the rebuilt database gives the same files byte for byte.
    void exportThenImportReproducesTheDatabase() {
        // The target folder starts empty, so the rebuilt database can come only from the CSV
        // files.
        QTemporaryDir other;
        const auto run = test::runCli({u"tables"_s, u"import"_s, csv_.path()}, other.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(u"FlightTables1.db"_s));
        const QString rebuilt = QDir(other.path()).filePath(u"FlightTables1.db"_s);
        const QStringList before = allRows(dbPath_);
        // Keeps the comparison from passing on next to nothing: a database that cannot be opened
        // would give a list of one line.
        QVERIFY(before.size() > 1000);
        QCOMPARE(allRows(rebuilt), before);

        QTemporaryDir again;
        QCOMPARE(test::runCli({u"tables"_s, u"export"_s, again.path()}, other.path()).status, 0);
        // Goes by the names of the first export, so a file the second one lacks reads as empty and
        // fails against its original.
        for (const QString& name : QDir(csv_.path()).entryList(QDir::Files))
            QCOMPARE(readBytes(QDir(again.path()).filePath(name)),
                     readBytes(QDir(csv_.path()).filePath(name)));
    }

    // Official tables may carry fractions, descriptions with commas and quotes, and records in any
    // order; all of it survives the import and the lookups see it.
    void importKeepsWhatASquadronTypes() {
        QTemporaryDir dir;
        for (const QString& name : QDir(csv_.path()).entryList(QDir::Files))
            QFile::copy(QDir(csv_.path()).filePath(name), QDir(dir.path()).filePath(name));
        // A byte order mark, CRLF line ends, an empty line and a space after a comma are all
        // accepted here. The heights are deliberately unsorted: the records must come back as 600,
        // 200, 400.
        writeBytes(QDir(dir.path()).filePath(u"Z_Time_Pod_L39.csv"_s),
                   "\xEF\xBB\xBFheight,seconds\r\n600,300\r\n\r\n200, 100.5\r\n400,200\r\n");
        // A spreadsheet set to a decimal comma saves with semicolons.
        writeBytes(QDir(dir.path()).filePath(u"Z_Time_Obl_Su24.csv"_s), "0;1000;2000\r\n200;300,5;500\r\n");
        // Old Mac programs end lines with a lone CR.
        writeBytes(QDir(dir.path()).filePath(u"Z_Time_Pod_Su25.csv"_s), "height;seconds\r0;90\r500;300,5\r");
        // Inside quotes a comma and a line break belong to the text, and a doubled quote stands
        // for one.
        writeBytes(
            QDir(dir.path()).filePath(u"ExercisesKLP.csv"_s),
            "exercise,OpisKratko\n7,\"КБП Зад.1 полёт, \"\"особый\"\"\"\n8,\"КБП Зад.1 две\nстроки\"\n");
        QTemporaryDir target;
        const auto run = test::runCli({u"tables"_s, u"import"_s, dir.path()}, target.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        SqliteReferenceTables tables(target.path());
        QCOMPARE(tables.records(u"Z_Time_Pod_L39"_s).value(),
                 (TableRecords{{600, 300}, {200, 100.5}, {400, 200}}));
        QCOMPARE(tables.records(u"Z_Time_Obl_Su24"_s).value(),
                 (TableRecords{{0, 1000, 2000}, {200, 300.5, 500}}));
        QCOMPARE(tables.records(u"Z_Time_Pod_Su25"_s).value(), (TableRecords{{0, 90}, {500, 300.5}}));
        QCOMPARE(tables.exerciseDescription(7).value(),
                 std::optional<QString>(u"КБП Зад.1 полёт, \"особый\""_s));
        QCOMPARE(tables.exerciseDescription(8).value(), std::optional<QString>(u"КБП Зад.1 две\nстроки"_s));
        // Exercise 1 is in the sample list but not in the file imported here: the lookup succeeds
        // and finds nothing, so the import adds no exercises of its own.
        QVERIFY(!tables.exerciseDescription(1).value().has_value());
    }

    // Each row spoils one file of an otherwise good set. The message is a fragment that the error
    // output must contain; its line numbers count from 1 and include the header.
    void badFilesAreRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the file is deleted
        QTest::addColumn<QString>("message");
        const QString below = u"Z_Time_Pod_Su27.csv"_s;
        const QString grid = u"Z_Time_Obl_Su25.csv"_s;
        const QString ex = u"ExercisesKLP.csv"_s;
        QTest::newRow("not a number") << below << QByteArray("height,seconds\n0,100\n400,abc\n")
                                      << u"«Z_Time_Pod_Su27.csv», строка 3: поле 2 «abc» — не число"_s;
        QTest::newRow("beyond 16 bits") << below << QByteArray("height,seconds\n0,100\n40000,200\n")
                                        << u"строка 3: число 40000 вне пределов"_s;
        // 32767.5 would round to 32768, one more than a signed 16-bit number holds, so the limit
        // applies to the rounded value.
        QTest::newRow("rounds beyond 16 bits")
            << below << QByteArray("height,seconds\n0,32767.5\n") << u"строка 2: число 32767.5"_s;
        QTest::newRow("three fields")
            << below << QByteArray("height,seconds\n0,100,7\n") << u"строка 2: нужно 2 поля"_s;
        QTest::newRow("no names line") << below << QByteArray("0,100\n400,200\n")
                                       << u"строка 1: первая строка должна быть «height,seconds»"_s;
        QTest::newRow("no records") << below << QByteArray("height,seconds\n") << u"нет ни одной записи"_s;
        // A grid has no line of names; its first line already holds numbers, so "f1" is read as
        // the corner.
        QTest::newRow("grid: names instead of the header")
            << grid << QByteArray("f1,f2\n0,100\n200,5\n") << u"строка 1: поле 1 «f1» — не число"_s;
        QTest::newRow("grid: corner not below a key")
            << grid << QByteArray("0,1000,0\n200,5,6\n") << u"строка 1: угловое значение 0 не меньше ключа"_s;
        // The first line is taken as the header whatever it holds: its corner 200 is not below the
        // key 5.
        QTest::newRow("grid: header not first")
            << grid << QByteArray("200,5,6\n0,1000,2000\n") << u"строка 1: угловое значение 200"_s;
        QTest::newRow("grid: base at the corner") << grid << QByteArray("0,1000,2000\n\n0,5,6\n")
                                                  << u"строка 3: высота 0 не больше углового значения 0"_s;
        QTest::newRow("grid: ragged")
            << grid << QByteArray("0,1000,2000\n200,5\n") << u"строка 2: полей 2, а в заголовке 3"_s;
        QByteArray wide = "0";
        // The corner plus 24 keys make 25 fields, one over the limit. The row below gets 25 as
        // well, so the width is the only fault.
        for (int k = 1; k <= 24; ++k)
            wide += "," + QByteArray::number(k * 100);
        QTest::newRow("grid: 25 fields") << grid << wide + "\n200" + QByteArray(",5").repeated(24) + "\n"
                                         << u"строка 1: полей 25, а допускается не более 24"_s;
        QTest::newRow("grid: no bases")
            << grid << QByteArray("0,1000,2000\n") << u"нет ни одной строки высот"_s;
        QTest::newRow("duplicate exercise")
            << ex << QByteArray("exercise,OpisKratko\n5,КБП а\n6,КБП б\n5,КБП в\n")
            << u"«ExercisesKLP.csv», строка 4: упражнение 5 уже есть в строке 2"_s;
        QTest::newRow("fractional exercise")
            << ex << QByteArray("exercise,OpisKratko\n5.5,КБП а\n") << u"строка 2: номер упражнения «5.5»"_s;
        QTest::newRow("empty description")
            << ex << QByteArray("exercise,OpisKratko\n5,\n") << u"строка 2: пустое описание"_s;
        // The open quote swallows the rest of the file, yet the message points to the line where
        // it was opened.
        QTest::newRow("open quote") << ex << QByteArray("exercise,OpisKratko\n5,\"КБП а\n6,КБП б\n")
                                    << u"строка 2: не закрыта кавычка"_s;
        // In UTF-8 the byte CA must be followed by one from 80 to BF, and C1 is not.
        QTest::newRow("not UTF-8") << ex << QByteArray("exercise,OpisKratko\n5,\xCA\xC1\xCF\n")
                                   << u"«ExercisesKLP.csv» не в кодировке UTF-8"_s;
        QTest::newRow("file missing")
            << u"Z_Time_Obl_MiG31.csv"_s << QByteArray() << u"Не найден файл «Z_Time_Obl_MiG31.csv»"_s;
        // 400.2 counts as the same height as 400, although the typed numbers differ.
        QTest::newRow("repeated height") << below << QByteArray("height,seconds\n0,100\n400,200\n400.2,210\n")
                                         << u"строка 4: высота 400.2 уже есть в строке 3"_s;
        QTest::newRow("grid: repeated column key")
            << grid << QByteArray("0,1000,2000,1000\n200,5,6,7\n")
            << u"строка 1: ключ столбца 1000 в поле 4 уже есть в поле 2"_s;
        QTest::newRow("grid: repeated base") << grid << QByteArray("0,1000,2000\n200,5,6\n300,5,6\n200,7,8\n")
                                             << u"строка 4: высота 200 уже есть в строке 2"_s;
        QTest::newRow("no exercises") << ex << QByteArray("exercise,OpisKratko\n")
                                      << u"«ExercisesKLP.csv», строка 2: в списке нет ни одного упражнения"_s;
        // A table pasted far beyond a profile: refused at its first height too many, without
        // splitting the rest of the file.
        QByteArray tall = "0,1000,2000\n";
        for (int k = 1; k <= 100000; ++k)
            tall += QByteArray::number(k) + ",5,6\n";
        QTest::newRow("grid: 100000 bases")
            << grid << tall << u"«Z_Time_Obl_Su25.csv», строка 1002: в таблице больше 1000 высот"_s;
        QByteArray long_ = "height,seconds\n";
        for (int k = 0; k <= 1000; ++k)
            long_ += QByteArray::number(k) + ",100\n";
        QTest::newRow("1001 heights") << below << long_ << u"строка 1002: в таблице больше 1000 высот"_s;
        // A valid record follows the padding, so only the size can be the reason for the refusal.
        QTest::newRow("file beyond 16 MB")
            << below << QByteArray("height,seconds\n") + QByteArray(17 * 1024 * 1024, ' ') + "\n0,1\n"
            << u"«Z_Time_Pod_Su27.csv» занимает 17 МБ, а справочная таблица не бывает больше 16 МБ"_s;
    }
    void badFilesAreRefused() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        for (const QString& name : QDir(csv_.path()).entryList(QDir::Files))
            QFile::copy(QDir(csv_.path()).filePath(name), QDir(dir.path()).filePath(name));
        if (content.isEmpty())
            QVERIFY(QFile::remove(QDir(dir.path()).filePath(file)));
        else
            writeBytes(QDir(dir.path()).filePath(file), content);

        // Taken just before the run, which aims at the folder that already holds a database: a
        // refused import must leave it the same byte for byte.
        const QByteArray before = readBytes(dbPath_);
        const auto run = test::runCli({u"tables"_s, u"import"_s, dir.path()}, program_.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readBytes(dbPath_), before);
        // No partly written or temporary file may stay beside the database either.
        QCOMPARE(QDir(program_.path()).entryList(QDir::Files), QStringList{u"FlightTables1.db"_s});
    }

    // Wrong arguments end with status 2, a command that was understood but failed with 1.
    void argumentsAndMissingDatabase() {
        QCOMPARE(test::runCli({u"tables"_s}, program_.path()).status, 2);
        QCOMPARE(test::runCli({u"tables"_s, u"load"_s, csv_.path()}, program_.path()).status, 2);
        QTemporaryDir empty;
        QTemporaryDir out;
        auto run = test::runCli({u"--json"_s, u"tables"_s, u"export"_s, out.path()}, empty.path());
        QCOMPARE(run.status, 1);
        const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The default is true, so a missing "ok" fails the check instead of passing for false.
        QCOMPARE(o.value(u"ok"_s).toBool(true), false);
        QVERIFY2(o.value(u"message"_s).toString().contains(u"Не найден файл базы данных"_s),
                 qPrintable(run.out));
        // The failed export must not leave a new, empty database behind.
        QVERIFY(QDir(empty.path()).isEmpty());

        // Unlike the export, the import needs no existing database: the same empty folder will do.
        run = test::runCli({u"--json"_s, u"tables"_s, u"import"_s, csv_.path()}, empty.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value(u"ok"_s).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestCliTables)
#include "tst_CliTables.moc"
