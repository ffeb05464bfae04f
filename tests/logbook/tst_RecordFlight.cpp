#include "base/DateText.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/EntryForm.h"
#include "entry/FlightRecording.h"
#include "logbook/LogbookFile.h"
#include "logbook/NewLogbook.h"
#include "logbook/RecordFlight.h"
#include "reference/MemoryReferenceTables.h"
#include "support/IndependentReaders.h"
#include "support/LogbookFixture.h"
#include "support/TestPaths.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Columns, 0-based.
enum { A = 0, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U };

xls::Workbook newLogbook() {
    SharedState state;
    RecordingProgress progress;
    return buildNewLogbook(state, progress);
}

// A computed Л-39 flight as the calculation leaves form and state: pilot in command, front seat, day.
struct ComputedForm {
    EntryForm form;
    SharedState state;

    explicit ComputedForm(const QString& date = u"24.09.04"_s) {
        form.cboTyp.choose(u"Л-39"_s);
        form.txtDate = date;
        form.txtTpolChas = u"1"_s;
        form.txtTpolMin = u"05"_s;
        form.txtPol = u"2"_s;
        form.txtUpr = u"5"_s;
        form.selectOption(u"optPrivate"_s);
        form.selectOption(u"optForward"_s);
        form.selectOption(u"optDSMU"_s);
        form.txtHv = u"1200"_s;
        form.txtHn = u"600"_s;
        form.txtZakKab.text = u"0.40"_s;
        form.txtSMU.text = u"0.50"_s;
        form.txtObl.text = u"0.20"_s;
        form.txtUMP.text = u"1"_s;
        form.txtVzl = u"1"_s;
        form.cboSys.choose(u"ОСП"_s);
        form.txtZah = u"3"_s;
        form.txtPos = u"2"_s;
        form.cmdWriteEnabled = true;
        state.DayNightMark = u"Д"_s;
        state.SeatMark = u"П"_s;
        state.MaxAltitude = 1500;
        state.CloudAmount = 7;
        state.Visibility = 4.3f;
        state.ExerciseText = u"Упр.  5 КБП Зад.1"_s;
        state.FlightDate = date;
        state.CaptionMonth = date.mid(3, 2);
    }
};

// The flight the form describes, appended to a logbook in memory.
Result<RecordedFlight> writeFormFlight(xls::Workbook& book, const ComputedForm& computed) {
    const auto flight = flightFromForm(computed.form, computed.state);
    if (!flight) return flight.error();
    return writeFlight(book, flight.value());
}

const xls::Worksheet& sheet1(const xls::Workbook& book) {
    return *book.sheet(u"Лист1"_s);
}

QString textAt(const xls::Worksheet& s, int row, int col) {
    return s.value(row - 1, col).text;
}

double numberAt(const xls::Worksheet& s, int row, int col) {
    const auto v = s.value(row - 1, col);
    return v.isNumber() ? v.number : qQNaN();
}

bool merged(const xls::Worksheet& s, const QString& range) {
    const auto area = s.merges.areaAt(xls::a1(range).firstRow, xls::a1(range).firstCol);
    return area && *area == xls::a1(range);
}

// The rows of an empty formatted record block: merges in every column but M, the number formats.
void verifyEmptyBlock(const xls::Worksheet& s, int row) {
    for (int col = A; col <= U; ++col) {
        QVERIFY2(s.value(row - 1, col).isEmpty(), qPrintable(xls::cellAddress(row - 1, col)));
        QVERIFY2(s.value(row, col).isEmpty(), qPrintable(xls::cellAddress(row, col)));
        if (col == M) continue;
        const QString area = xls::cellAddress(row - 1, col) + u':' + xls::cellAddress(row, col);
        QVERIFY2(merged(s, area), qPrintable(area));
    }
    QCOMPARE(s.format(row - 1, G).numberFormat, u"[h]:mm"_s);
    QCOMPARE(s.format(row - 1, F).numberFormat, u"0"_s);
}

} // namespace

class TestRecordFlight : public QObject {
    Q_OBJECT
private slots:
    // A new logbook: the caption block is rows 7-8, the flight rows 9-10, rows 11-12 the next empty block.
    void firstFlight() {
        auto book = newLogbook();
        ComputedForm f;
        const auto recorded = writeFormFlight(book, f);
        QVERIFY2(recorded.ok(), qPrintable(recorded.error().text()));
        QCOMPARE(recorded->sheet, u"Лист1"_s);
        QCOMPARE(recorded->firstRow, 9);
        QCOMPARE(recorded->captionRow, std::optional<int>(7));

        const auto& s = sheet1(book);
        QCOMPARE(textAt(s, 7, E), u"Сентябрь  2004 г."_s);
        const auto& captionFont = s.format(6, E).font;
        QVERIFY(captionFont.bold());
        QCOMPARE(captionFont.heightTwips, 240);
        QVERIFY(s.value(6, A).isEmpty());

        QCOMPARE(numberAt(s, 9, A), dateToSerial(QDate(2004, 9, 24)));
        QCOMPARE(s.format(8, A).numberFormat, u"d"_s);
        QCOMPARE(xls::displayText(s, 8, A), u"24"_s);
        QCOMPARE(textAt(s, 9, B), u"Л-39"_s);
        QCOMPARE(textAt(s, 9, C), u"Д"_s);
        QCOMPARE(textAt(s, 9, D), u"П"_s);
        QCOMPARE(textAt(s, 9, E), u"Упр.  5 КБП Зад.1"_s);
        QVERIFY(s.format(8, E).wrap);
        QCOMPARE(numberAt(s, 9, F), 2.0);
        QCOMPARE(numberAt(s, 9, G), 65 / 1440.0);
        QCOMPARE(xls::displayText(s, 8, G), u"1:05"_s);
        QCOMPARE(xls::displayText(s, 8, H), u"0:40"_s);
        QCOMPARE(xls::displayText(s, 8, I), u"0:50"_s);
        QCOMPARE(xls::displayText(s, 8, J), u"0:20"_s);
        QCOMPARE(numberAt(s, 9, K), 1.5);
        QCOMPARE(numberAt(s, 9, L), 7.0);
        QCOMPARE(numberAt(s, 9, M), 1200.0);
        QCOMPARE(numberAt(s, 10, M), 600.0);
        QCOMPARE(numberAt(s, 9, N), 4.3);
        QCOMPARE(numberAt(s, 9, O), 1.0);
        QCOMPARE(textAt(s, 9, P), u"ОСП"_s);
        QCOMPARE(numberAt(s, 9, Q), 3.0);
        QCOMPARE(numberAt(s, 9, R), 2.0);
        QCOMPARE(numberAt(s, 9, S), 1.0);
        QVERIFY(s.value(8, T).isEmpty() && s.value(8, U).isEmpty() && s.value(8, U + 1).isEmpty());
        verifyEmptyBlock(s, 11);
        QVERIFY(merged(s, u"A9:A10"_s) && merged(s, u"E9:E10"_s));
        QVERIFY(s.rowCount() <= 12);
    }

    // The same month goes on without a caption; an earlier month is appended under its own caption;
    // a caption block left without its flight is followed by a second caption block.
    void followingFlights() {
        auto book = newLogbook();
        ComputedForm first;
        QVERIFY(writeFormFlight(book, first).ok());

        ComputedForm sameMonth(u"28.09.04"_s);
        auto r = writeFormFlight(book, sameMonth);
        QVERIFY(r.ok());
        QCOMPARE(r->firstRow, 11);
        QCOMPARE(r->captionRow, std::nullopt);
        verifyEmptyBlock(sheet1(book), 13);

        ComputedForm earlier(u"30.08.04"_s);
        r = writeFormFlight(book, earlier);
        QVERIFY(r.ok());
        QCOMPARE(r->captionRow, std::optional<int>(13));
        QCOMPARE(r->firstRow, 15);
        QCOMPARE(textAt(sheet1(book), 13, E), u"Август  2004 г."_s);
        QCOMPARE(xls::displayText(sheet1(book), 14, A), u"30"_s);
        verifyEmptyBlock(sheet1(book), 17);

        // A recording that failed after its caption, in an older program: E17 holds a caption, no flight.
        xls::Worksheet& s = *book.sheet(u"Лист1"_s);
        s.setText(16, E, u"Октябрь  2004 г."_s);
        ComputedForm october(u"02.10.04"_s);
        r = writeFormFlight(book, october);
        QVERIFY(r.ok());
        QCOMPARE(r->captionRow, std::optional<int>(19));
        QCOMPARE(r->firstRow, 21);
        QCOMPARE(textAt(s, 17, E), u"Октябрь  2004 г."_s);
        QCOMPARE(textAt(s, 19, E), u"Октябрь  2004 г."_s);
        QCOMPARE(numberAt(s, 9, A), dateToSerial(QDate(2004, 9, 24))); // nothing before was moved
        QCOMPARE(numberAt(s, 15, A), dateToSerial(QDate(2004, 8, 30)));
    }

    // Role, crew, boundaries, the altitude pair and the flight time in full.
    void cellForms_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("instructor rear seat") << u"instructor"_s;
        QTest::newRow("crew") << u"crew"_s;
        QTest::newRow("no cloud boundaries") << u"boundaries"_s;
        QTest::newRow("minimum altitude") << u"minimum"_s;
        QTest::newRow("1 h 75 min") << u"minutes"_s;
        QTest::newRow("ten hours and more") << u"hours"_s;
    }
    void cellForms() {
        QFETCH(QString, change);
        auto book = newLogbook();
        ComputedForm f;
        if (change == u"instructor") {
            f.form.selectOption(u"optTeacher"_s);
            f.form.selectOption(u"optBack"_s);
            f.state.SeatMark = u"З"_s;
        } else if (change == u"crew") {
            f.form.selectOption(u"optGavno"_s);
        } else if (change == u"boundaries") {
            f.form.txtHv.clear();
            f.form.txtHn.clear();
        } else if (change == u"minimum") {
            f.form.txtHmin = u"300"_s;
        } else if (change == u"minutes") {
            f.form.txtTpolMin = u"75"_s;
        } else if (change == u"hours") {
            f.form.txtTpolChas = u"10"_s;
            f.form.txtZakKab.text = u"10.05"_s;
            f.form.txtSMU.text = u"12.30"_s;
        }
        QVERIFY(writeFormFlight(book, f).ok());
        const auto& s = sheet1(book);
        if (change == u"instructor") {
            QCOMPARE(textAt(s, 9, D), u"И"_s);
        } else if (change == u"crew") {
            for (int col : {I, J, O, P, Q, R, S})
                QVERIFY2(s.value(8, col).isEmpty(), qPrintable(xls::columnLetters(col)));
            QCOMPARE(xls::displayText(s, 8, H), u"0:40"_s);
            QCOMPARE(numberAt(s, 9, K), 1.5);
            QCOMPARE(numberAt(s, 9, L), 7.0);
            QCOMPARE(numberAt(s, 9, M), 1200.0);
            QCOMPARE(numberAt(s, 9, N), 4.3);
        } else if (change == u"boundaries") {
            QCOMPARE(textAt(s, 9, M), u"---"_s);
            QCOMPARE(textAt(s, 10, M), u"---"_s);
        } else if (change == u"minimum") {
            QCOMPARE(s.value(8, K), xls::CellValue::fromText(u"1.5/0.3"_s));
        } else if (change == u"minutes") {
            QCOMPARE(numberAt(s, 9, G), 135 / 1440.0);
            QCOMPARE(xls::displayText(s, 8, G), u"2:15"_s);
        } else if (change == u"hours") {
            QCOMPARE(xls::displayText(s, 8, G), u"10:05"_s);
            QCOMPARE(xls::displayText(s, 8, H), u"10:05"_s);
            QCOMPARE(xls::displayText(s, 8, I), u"12:30"_s);
        }
    }

    // A hand-edited logbook with an empty block above recorded ones: the gap stays, nothing is overwritten.
    void gapLeftAlone() {
        auto book = newLogbook();
        for (const QString& d : {u"01.09.04"_s, u"02.09.04"_s, u"03.09.04"_s}) {
            ComputedForm f(d);
            QVERIFY(writeFormFlight(book, f).ok());
        }
        xls::Worksheet& s = *book.sheet(u"Лист1"_s);
        xls::clearContents(s, xls::a1(u"A11:U12"_s)); // the second flight deleted by hand
        s.setNumber(12, T, 5);                        // a grade left in the deleted block
        ComputedForm f(u"04.09.04"_s);
        const auto r = writeFormFlight(book, f);
        QVERIFY(r.ok());
        QCOMPARE(r->firstRow, 15);
        QCOMPARE(numberAt(s, 13, A), dateToSerial(QDate(2004, 9, 3)));
        QCOMPARE(numberAt(s, 13, T), 5.0);
        QCOMPARE(xls::displayText(s, 14, A), u"4"_s);
    }

    // The flight, the next empty block and a caption must fit into the 65536 rows of a sheet.
    void sheetFull() {
        auto book = newLogbook();
        xls::Worksheet& s = *book.sheet(u"Лист1"_s);
        s.setNumber(65530, A, dateToSerial(QDate(2004, 9, 1))); // row 65531 holds a September flight
        s.setText(65530, E, u"Упр.  1"_s);
        ComputedForm f(u"02.09.04"_s); // the same month: rows 65533-65536 suffice
        auto r = writeFormFlight(book, f);
        QVERIFY2(r.ok(), qPrintable(r.error().text()));
        QCOMPARE(r->firstRow, 65533);
        ComputedForm g(u"03.09.04"_s);
        r = writeFormFlight(book, g);
        QVERIFY(!r.ok());
        QVERIFY(r.error().message.contains(u"65536"_s));

        auto other = newLogbook();
        xls::Worksheet& s2 = *other.sheet(u"Лист1"_s);
        s2.setNumber(65528, A, dateToSerial(QDate(2004, 8, 1)));
        ComputedForm h(u"02.09.04"_s); // a new month needs rows 65531-65536
        QVERIFY(writeFormFlight(other, h).ok());
    }

    // Every field the sheet cannot take is refused before anything is written.
    void refusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("flights not a number") << u"txtPol"_s << u"два"_s << u"«Полётов»"_s;
        QTest::newRow("flights a fraction") << u"txtPol"_s << u"1,5"_s << u"«Полётов»"_s;
        QTest::newRow("take-offs") << u"txtVzl"_s << u"x"_s << u"«Взлётов при минимуме»"_s;
        QTest::newRow("approaches") << u"txtZah"_s << u"-1"_s << u"«Заходов с системой»"_s;
        QTest::newRow("landings") << u"txtPos"_s << u"2.5"_s << u"«Посадок с системой»"_s;
        QTest::newRow("minimum altitude") << u"txtHmin"_s << u"3оо"_s << u"«мин.»"_s;
        QTest::newRow("date") << u"txtDate"_s << u"31.02.04"_s << u"«Число»"_s;
        QTest::newRow("date text") << u"txtDate"_s << u"вчера"_s << u"«Число»"_s;
        QTest::newRow("minutes") << u"txtTpolMin"_s << u"5 мин"_s << u"«Налёт, мин»"_s;
    }
    void refusals() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        auto book = newLogbook();
        ComputedForm f;
        *f.form.text(field) = value;
        const SharedState before = f.state;
        const auto r = writeFormFlight(book, f);
        QVERIFY(!r.ok());
        QFETCH(QString, named);
        QVERIFY2(r.error().message.contains(named), qPrintable(r.error().message));
        const auto& s = sheet1(book);
        for (int row = 7; row <= 10; ++row)
            for (int col = A; col <= U; ++col)
                QVERIFY(s.value(row - 1, col).isEmpty());
        QCOMPARE(f.state.FlightDate, before.FlightDate);
    }

    // A crew flight does not write the landing counts, so they are not checked either.
    void crewCountsNotChecked() {
        auto book = newLogbook();
        ComputedForm f;
        f.form.selectOption(u"optGavno"_s);
        f.form.txtZah = u"много"_s;
        QVERIFY(writeFormFlight(book, f).ok());
    }

    // "Записать" on a file: every refusal is told, and the logbook keeps every byte.
    void fileRefusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        QTest::newRow("no such exercise") << u"txtUpr=99"_s << u"нет упражнения 99"_s;
        QTest::newRow("exercise not a number") << u"txtUpr=пять"_s << u"«№ упр.»"_s;
        QTest::newRow("description too short") << u"optTeacher;txtUpr=7"_s << u"короче 10 знаков"_s;
        QTest::newRow("minimum altitude") << u"txtHmin=0,3 км"_s << u"«мин.»"_s;
        QTest::newRow("date") << u"txtDate=24.13.04"_s << u"«Число»"_s;
        QTest::newRow("flights") << u"txtPol=два"_s << u"«Полётов»"_s;
        QTest::newRow("take-offs") << u"txtVzl=1.5"_s << u"«Взлётов при минимуме»"_s;
        QTest::newRow("approaches") << u"txtZah=?"_s << u"«Заходов с системой»"_s;
        QTest::newRow("landings") << u"txtPos=x"_s << u"«Посадок с системой»"_s;
        QTest::newRow("open in LibreOffice") << u"lock:.~lock.Skyledger.xls#"_s << u"не сохранена"_s;
        QTest::newRow("open in Excel") << u"lock:~$Skyledger.xls"_s << u"не сохранена"_s;
        QTest::newRow("damaged file") << u"damage"_s << u"не открывается"_s;
        QTest::newRow("missing file") << u"remove"_s << u"не открывается"_s;
        QTest::newRow("no flight sheet") << u"rename"_s << u"Лист1"_s;
    }
    void fileRefusals() {
        QFETCH(QString, change);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const QString path = logbookFilePath(dir.path(), u"Skyledger.xls"_s);
        { // one flight recorded already
            ComputedForm first;
            first.state.ExerciseText.clear();
            MemoryReferenceTables tables;
            tables.addExercise(5, u"КБП Зад.1 полёт по кругу"_s);
            ScriptedDialogs dialogs;
            QVERIFY(recordEnteredFlight(dir.path(), first.form, first.state, tables, dialogs));
        }
        if (change == u"damage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(600);
            file.write(QByteArray(3000, '\xAB'));
        } else if (change == u"rename") {
            auto book = xls::loadWorkbook(path);
            QVERIFY(book.ok());
            book->sheet(u"Лист1"_s)->name = u"Полёты"_s;
            QVERIFY(xls::saveWorkbook(book.value(), path).ok());
        }
        const QByteArray before = test::fileBytes(path);
        if (change == u"remove") QVERIFY(QFile::remove(path));
        if (change.startsWith(u"lock:"_s)) {
            QFile lock(dir.filePath(change.mid(5)));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }

        ComputedForm g(u"28.09.04"_s);
        for (const QString& assignment : change.split(u';')) {
            if (assignment.startsWith(u"opt"_s))
                g.form.selectOption(assignment);
            else if (const auto eq = assignment.indexOf(u'='); eq > 0 && !assignment.startsWith(u"lock:"_s))
                *g.form.text(assignment.left(eq)) = assignment.mid(eq + 1);
        }
        MemoryReferenceTables tables;
        tables.addExercise(5, u"КБП Зад.1 полёт по кругу"_s);
        tables.addExercise(7, u"КБП"_s);
        ScriptedDialogs dialogs;
        g.form.txtShtorkaZ = u"300"_s;
        const auto recorded = recordEnteredFlight(dir.path(), g.form, g.state, tables, dialogs);
        QVERIFY(!recorded);
        QCOMPARE(dialogs.messages().size(), 1);
        QFETCH(QString, told);
        QVERIFY2(dialogs.messages().first().text.contains(told), qPrintable(dialogs.messages().first().text));
        QCOMPARE(dialogs.messages().first().title, u"Запись полёта"_s);
        QVERIFY(g.form.cmdWriteEnabled); // the pilot may correct the entry and try again
        QVERIFY(!g.form.lblOgidVisible && !g.form.tmrAlarmEnabled);
        QCOMPARE(g.form.txtShtorkaZ, u"300"_s);
        if (change == u"remove")
            QVERIFY(!QFile::exists(path));
        else
            QVERIFY(test::fileBytes(path) == before);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            QVERIFY2(name == u"Skyledger.xls"_s || name.startsWith(u".~lock"_s) || name.startsWith(u"~$"_s),
                     qPrintable(name)); // no temporary file left behind
    }

    // The form after "Записать", and the file as xlrd reads it.
    void recordedFileReadByXlrd() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        ComputedForm f;
        f.form.txtHmin = u"300"_s;
        f.form.txtTpolMin = u"75"_s;
        f.form.txtShtorkaZ = u"300"_s;
        f.form.txtShtorkaO = u"900"_s;
        f.form.txtUpr = u"05"_s;
        f.state.BlinkCount = 4;
        MemoryReferenceTables tables;
        tables.addExercise(5, u"КБП Зад.1 полёт по кругу"_s);
        ScriptedDialogs dialogs;
        const auto recorded = recordEnteredFlight(dir.path(), f.form, f.state, tables, dialogs);
        QVERIFY(recorded);
        QVERIFY(dialogs.records.isEmpty());
        QCOMPARE(f.state.ExerciseText, u"Упр.  5 КБП Зад.1 полёт по кругу"_s);
        QVERIFY(!f.form.cmdWriteEnabled && !f.form.lblOgidVisible && f.form.tmrAlarmEnabled);
        QVERIFY(f.form.txtShtorkaZ.isEmpty() && f.form.txtShtorkaO.isEmpty());
        QCOMPARE(f.state.BlinkCount.value(), 0);

        if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QString error;
        const QJsonObject dump = test::xlrdDump(logbookFilePath(dir.path(), u"Skyledger.xls"_s), &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        QJsonObject sheet;
        for (const auto& s : dump[u"sheets"_s].toArray())
            if (s.toObject()[u"name"_s] == u"Лист1"_s) sheet = s.toObject();
        QMap<QString, QJsonObject> cells;
        for (const auto& c : sheet[u"cells"_s].toArray()) {
            const QJsonObject o = c.toObject();
            cells.insert(xls::cellAddress(o[u"row"_s].toInt(), o[u"col"_s].toInt()), o);
        }
        const auto xf = [&](const QString& ref) {
            return dump[u"xfs"_s].toArray().at(cells[ref][u"xf"_s].toInt()).toObject();
        };
        QCOMPARE(cells[u"E7"_s][u"value"_s].toString(), u"Сентябрь  2004 г."_s);
        QVERIFY(xf(u"E7"_s)[u"font"_s].toObject()[u"bold"_s].toBool());
        QCOMPARE(xf(u"E7"_s)[u"font"_s].toObject()[u"height"_s].toInt(), 240);
        QCOMPARE(cells[u"A9"_s][u"ctype"_s].toString(), u"xldate"_s);
        QCOMPARE(cells[u"A9"_s][u"value"_s].toDouble(), 38254.0);
        QCOMPARE(cells[u"A9"_s][u"number_format"_s].toString(), u"d"_s);
        QCOMPARE(cells[u"E9"_s][u"value"_s].toString(), u"Упр.  5 КБП Зад.1 полёт по кругу"_s);
        QVERIFY(xf(u"E9"_s)[u"alignment"_s].toObject()[u"text_wrapped"_s].toBool());
        QCOMPARE(cells[u"G9"_s][u"number_format"_s].toString(), u"[h]:mm"_s);
        QCOMPARE(cells[u"G9"_s][u"value"_s].toDouble(), 135 / 1440.0); // 1 h 75 min
        QCOMPARE(cells[u"K9"_s][u"ctype"_s].toString(), u"text"_s);
        QCOMPARE(cells[u"K9"_s][u"value"_s].toString(), u"1.5/0.3"_s);
        QCOMPARE(cells[u"F9"_s][u"ctype"_s].toString(), u"number"_s);
        QCOMPARE(cells[u"M10"_s][u"value"_s].toDouble(), 600.0);
        QCOMPARE(cells[u"N9"_s][u"value"_s].toDouble(), 4.3);
        for (const QString& ref : {u"A11"_s, u"E11"_s, u"G11"_s, u"M12"_s})
            QVERIFY2(!cells.contains(ref) || cells[ref][u"ctype"_s].toString() == u"blank"_s,
                     qPrintable(ref));
        bool blockMerged = false;
        for (const auto& m : sheet[u"merged_cells"_s].toArray())
            blockMerged |= m.toArray() == QJsonArray{10, 12, 0, 1}; // A11:A12
        QVERIFY(blockMerged);
    }
};

QTEST_GUILESS_MAIN(TestRecordFlight)
#include "tst_RecordFlight.moc"
