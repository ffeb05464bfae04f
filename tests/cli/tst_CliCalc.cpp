/*
 * Feeds control=value words to the calc command and checks the report it gives: field texts,
 * enabled buttons, messages and state. Tests that need a full form start from completeL39 and
 * append, replace or remove words. The reference database is built once, in initTestCase, into a
 * folder the tests share; missingDatabase uses an empty folder of its own. Refused input is told
 * apart by exit status and by whether a report is printed at all.
 */
#include "support/CliRunner.h"
#include "support/ReferenceFixture.h"

#include "entry/EntryForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {
const QStringList& completeL39 = test::completeL39Words();
} // namespace

class TestCliCalc : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Runs calc with --json and returns the report as an object. A mismatch in the status or
    // broken JSON marks the test as failed, but the caller still goes on, with an empty object if
    // nothing could be parsed.
    QJsonObject runJson(const QStringList& fields, int expectedStatus) {
        const auto run = test::runCli(QStringList{u"--json"_s, u"calc"_s} + fields, dir.path());
        // The comparison below shows two numbers only, so the program's own error text is logged
        // first.
        if (run.status != expectedStatus) qWarning("%s", qPrintable(run.err));
        // QCOMPARE leaves the enclosing function with a bare return on failure, which does not
        // compile in a function that returns a value; the lambda gives it a void function to
        // leave.
        [&] { QCOMPARE(run.status, expectedStatus); }();
        QJsonParseError error;
        const auto doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        [&] { QCOMPARE(error.error, QJsonParseError::NoError); }();
        return doc.object();
    }

private slots:
    // QTest calls this before the other tests and runs none of them if it fails, so they can rely
    // on the database being there.
    void initTestCase() {
        QVERIFY(dir.isValid());
        const QString why = test::buildSampleReferenceDatabase(dir.path());
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void jsonShape() {
        const QJsonObject o = runJson(completeL39, 0);
        // keys() comes back sorted, so the expected list must be alphabetical; an added top-level
        // key fails here.
        QCOMPARE(o.keys(), (QStringList{u"enabled"_s, u"fields"_s, u"messages"_s, u"state"_s}));

        const QJsonObject fields = o[u"fields"_s].toObject();
        // Equal counts, together with the lookup of every name below, mean the report has exactly
        // the form's text fields. A missing name yields an undefined value, whose isString() is
        // false.
        QCOMPARE(fields.keys().size(), EntryForm::textFieldNames().size());
        for (const QString& name : EntryForm::textFieldNames()) {
            const QJsonObject f = fields[name].toObject();
            QVERIFY2(f[u"text"_s].isString() && f[u"visible"_s].isBool(), qPrintable(name));
        }
        // Below 400 m: 174 s (3 min); in clouds grid(400, 3000) = 603 s (10 min); above
        // 3600 - 174 - 603 = 2823 s (47 min): СМУ 57 min.
        QCOMPARE(fields[u"txtObl"_s].toObject(), (QJsonObject{{u"text"_s, u"0.10"_s}, {u"visible"_s, true}}));
        // Times are written as hours.minutes, not as decimal hours: 47 + 10 = 57 minutes gives
        // 0.57, and the 10 minutes in clouds give 0.10.
        QCOMPARE(fields[u"txtSMU"_s].toObject(), (QJsonObject{{u"text"_s, u"0.57"_s}, {u"visible"_s, true}}));
        // A hidden field stays in the report, with empty text and visible set to false.
        QCOMPARE(fields[u"txtZakKab"_s].toObject(),
                 (QJsonObject{{u"text"_s, QString()}, {u"visible"_s, false}}));
        QCOMPARE(fields[u"txtDate"_s].toObject()[u"text"_s].toString(), u"24.09.04"_s); // --today

        QCOMPARE(o[u"enabled"_s].toObject(), (QJsonObject{{u"cmdOK"_s, true}, {u"cmdWrite"_s, true}}));
        QCOMPARE(o[u"messages"_s].toArray().size(), 0);
        const QJsonObject state = o[u"state"_s].toObject();
        QCOMPARE(state[u"FlightDate"_s].toString(), u"24.09.04"_s);
        QCOMPARE(state[u"CaptionMonth"_s].toString(), u"09"_s);
        QCOMPARE(state[u"MaxAltitude"_s].toInt(), 5000);
        QCOMPARE(state[u"CloudAmount"_s].toInt(), 8);
        QCOMPARE(state[u"Visibility"_s].toDouble(), 4.5);
        QCOMPARE(state[u"DayNightMark"_s].toString(), u"Д"_s);
        QCOMPARE(state[u"SeatMark"_s].toString(), u"П"_s);
    }

    void messagesInOrder() {
        QStringList fields = completeL39;
        // Takes the aircraft type to be the first word of the fixture. The removal below matches a
        // whole word and does nothing if the fixture spells it differently.
        fields.replace(0, u"cboTyp=Су-24"_s);
        fields.removeAll(u"txtUpr=5"_s);
        fields << u"txtVidSm=9"_s << u"txtVidKm=2"_s << u"txtDate=1.9.2004"_s;
        const QJsonObject o = runJson(fields, 0);
        const QJsonArray messages = o[u"messages"_s].toArray();
        // Two messages and still status 0: these notices do not make the command fail. The size is
        // checked before the entries are indexed.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].toObject()[u"title"_s].toString(), u"Проверка данных"_s);
        QCOMPARE(messages[0].toObject()[u"icon"_s].toString(), u"exclamation"_s);
        QCOMPARE(messages[1].toObject()[u"title"_s].toString(), u"Информация"_s);
        QCOMPARE(messages[1].toObject()[u"icon"_s].toString(), u"information"_s);
        QCOMPARE(o[u"state"_s].toObject()[u"SeatMark"_s].toString(), u"Л"_s);
        // The words txtVidKm=2 and txtVidSm=9 combine into 2.9.
        QCOMPARE(o[u"state"_s].toObject()[u"Visibility"_s].toDouble(), 2.9);
        // The date given as 1.9.2004 is normalised to two digits per part, in the state and in the
        // field alike.
        QCOMPARE(o[u"state"_s].toObject()[u"FlightDate"_s].toString(), u"01.09.04"_s);
        QCOMPARE(o[u"fields"_s].toObject()[u"txtDate"_s].toObject()[u"text"_s].toString(), u"01.09.04"_s);
        QCOMPARE(o[u"enabled"_s].toObject()[u"cmdWrite"_s].toBool(), false);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        // 9 h 07 min is 32400 + 420 = 32820 s, the first whole minute above 32767, the largest
        // signed 16-bit number; 9 h 06 min would be 32760 s.
        QTest::newRow("overflow") << QStringList{u"txtTpolChas=9"_s, u"txtTpolMin=07"_s}
                                  << u"Ошибка переполнения"_s << u"none"_s;
        QTest::newRow("no altitude") << QStringList{u"txtHpol="_s} << u"Высота"_s << u"none"_s;
        QTest::newRow("key outside the table")
            << QStringList{u"txtHn=7000"_s, u"txtHv=9000"_s, u"txtHpol=9500"_s} << u"frmSMU.cmdOK_Click"_s
            << u"critical"_s;
    }
    void refusals() {
        QFETCH(QStringList, fields);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        // The row's words come after the complete set, and the rows rely on the later value of a
        // control winning. Status 1 here still comes with a JSON report.
        const QJsonObject o = runJson(completeL39 + fields, 1);
        const QJsonObject first = o[u"messages"_s].toArray().first().toObject();
        QCOMPARE(first[u"title"_s].toString(), title);
        QCOMPARE(first[u"icon"_s].toString(), icon);
        QCOMPARE(o[u"enabled"_s].toObject()[u"cmdWrite"_s].toBool(), false);
    }

    // Words that cannot be read are bad arguments (2); a value the form's rules refuse is a
    // refusal (1), as a bad date is. Neither prints a report.
    void badArguments_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown control") << QStringList{u"txtWings=2"_s} << 2;
        QTest::newRow("no equals sign") << QStringList{u"cboTyp"_s} << 2;
        QTest::newRow("type not in the list") << QStringList{u"cboTyp=Ан-2"_s} << 1;
        // Refused as it is entered, unlike the 9 hours of the overflow row, which fit the field
        // and fail only in the calculation.
        QTest::newRow("beyond the field's limit") << QStringList{u"txtTpolChas=12"_s} << 1;
        QTest::newRow("option neither 0 nor 1") << QStringList{u"optDSMU=2"_s} << 1;
    }
    void badArguments() {
        QFETCH(QStringList, fields);
        QFETCH(int, status);
        // Both commands take the same words and must refuse them in the same way.
        for (const QString& command : {u"calc"_s, u"record"_s}) {
            const auto run = test::runCli(QStringList{command} + fields, dir.path());
            QCOMPARE(run.status, status);
            QVERIFY(!run.err.isEmpty());
            QVERIFY(run.out.isEmpty());
        }
    }

    // With only two fields filled in, calculation is not available. The error names the button by
    // its caption, while the plain text report, which includes cmdOK, is still printed.
    void calculateNotAvailable() {
        const auto run = test::runCli({u"calc"_s, u"cboTyp=Л-39"_s, u"txtHpol=1500"_s}, dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(u"Считать"_s));
        QVERIFY(run.out.contains(u"cmdOK"_s));
    }

    void missingDatabase() {
        // The shared folder already holds the database, so its absence needs a separate one.
        QTemporaryDir empty;
        const auto run = test::runCli(QStringList{u"--json"_s, u"calc"_s} + completeL39, empty.path());
        QCOMPARE(run.status, 1);
        const auto o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QJsonObject message = o[u"messages"_s].toArray().first().toObject();
        QCOMPARE(message[u"title"_s].toString(), u"frmSMU.cmdOK_Click"_s);
        QVERIFY(message[u"text"_s].toString().contains(u"FlightTables1.db"_s));
    }
};

QTEST_APPLESS_MAIN(TestCliCalc)
#include "tst_CliCalc.moc"
