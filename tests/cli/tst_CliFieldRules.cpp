// The entry form's field rules through the CLI: every input field with an empty text, letters, a
// negative number, a huge one, NaN or infinity and foreign characters, and what "Считать" makes of
// each: the value it reads, or the message that names the field.
#include "support/CliRunner.h"
#include "support/ReferenceFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The words of a complete entry. The tests append their own FIELD=VALUE after these, so they
// depend on a later word replacing an earlier one for the same field.
const QStringList& completeL39 = test::completeL39Words();

// The value at "fields.NAME" (its text), "state.NAME" or "enabled.NAME" of the JSON report.
QString reportValue(const QJsonObject& report, const QString& path) {
    // The path is split at its first dot: "fields.txtSMU" gives the group "fields" and the name
    // "txtSMU".
    const QString group = path.section(u'.', 0, 0);
    const QString name = path.section(u'.', 1);
    // A name the report does not have gives an undefined value here, which reads as an empty text
    // below.
    const QJsonValue v = report[group].toObject()[name];
    if (group == u"fields") return v.toObject()[u"text"_s].toString();
    // Going through QVariant turns booleans and numbers into text too, so false is compared as
    // "false" and 4.9 as "4.9".
    return v.toVariant().toString();
}

} // namespace

// The folder is a member, so the reference database in it is built once and serves all the rows;
// QTemporaryDir removes it when the test object goes.
class TestCliFieldRules : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The builder returns an error text, and an empty one means success.
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
    }

    // status 0: `expected` is "PATH=VALUE" read back from the report (nothing to read when empty);
    // status 1 ("Считать" refused, or the field does not take the text): a part of the message.
    void fieldRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // The row's name is the field and the first 12 characters of the value, which keeps the
        // 10000-character text out of the test log.
        const auto row = [](const char* field, const QString& value, int status, const QString& expected) {
            QTest::addRow("%s=%s", field, qPrintable(value.left(12)))
                << QString::fromLatin1(field) << value << status << expected;
        };
        // These are fragments of messages, since the error text is searched and not compared
        // whole. This one belongs to a text longer than the field takes; the others are joined to
        // a caption and the quoted value.
        const QString tooLong = u"симв."_s;
        const QString noNumber = u"не начинается с числа"_s;
        const QString notANumber = u"— не число"_s;
        const QString negative = u"— отрицательное число, а нужно 0 или больше"_s;

        // Flight time: read strictly, whole numbers.
        row("txtTpolChas", u""_s, 1, u"Поле «Налёт, ч»: не заполнено."_s);
        row("txtTpolChas", u"a"_s, 1, u"«Налёт, ч»: «a» — не число."_s);
        // The hours take one character: "9" passes, while "-1" is stopped by its length before its
        // sign matters.
        row("txtTpolChas", u"-1"_s, 1, tooLong);
        // The result reads as hours and minutes, here three minutes less than the flight time:
        // 9:00 gives 8.57.
        row("txtTpolChas", u"9"_s, 0, u"fields.txtSMU=8.57"_s);
        row("txtTpolChas", u"∞"_s, 1, notANumber);
        row("txtTpolChas", u"٣"_s, 1, notANumber);
        row("txtTpolMin", u""_s, 1, u"«Налёт, мин»: не заполнено."_s);
        row("txtTpolMin", u"ab"_s, 1, u"«Налёт, мин»: «ab» — не число."_s);
        // Two characters fit into the minutes, so this text gets past the length limit and is
        // refused for its sign.
        row("txtTpolMin", u"-5"_s, 1, u"«Налёт, мин»: «-5» "_s + negative);
        // Minutes above 59 are carried over: 1 h 99 min is 159 minutes, and three less is 156,
        // shown as 2.36.
        row("txtTpolMin", u"99"_s, 0, u"fields.txtSMU=2.36"_s);
        // A trailing point or comma is no fraction: both texts read as 1 minute, and 61 minutes
        // less three is 0.58.
        row("txtTpolMin", u"1."_s, 0, u"fields.txtSMU=0.58"_s);
        row("txtTpolMin", u"0.5"_s, 1, tooLong);
        row("txtTpolMin", u"1,"_s, 0, u"fields.txtSMU=0.58"_s);
        row("txtTpolMin", u"nan"_s, 1, tooLong);
        row("txtTpolMin", u"５"_s, 1, notANumber);

        // Cloud amount: the number at the start, 0 to 10.
        row("txtBal", u""_s, 0, u"state.CloudAmount=0"_s);
        row("txtBal", u"ab"_s, 1, u"Поле «Облачность, баллов»: «ab» не начинается с числа."_s);
        row("txtBal", u"-5"_s, 1, u"«Облачность, баллов»: «-5» "_s + negative);
        row("txtBal", u"11"_s, 1, u"«Облачность, баллов»: 11 больше 10."_s);
        row("txtBal", u"10"_s, 0, u"state.CloudAmount=10"_s);
        row("txtBal", u"∞"_s, 1, noNumber);
        // The number at the start counts and the letter after it is dropped, unlike in the
        // strictly read flight time.
        row("txtBal", u"8б"_s, 0, u"state.CloudAmount=8"_s);
        row("txtBal", u"🌥"_s, 1,
            u"«Облачность, баллов»: «🌥» не начинается с числа."_s);

        // Cloud base and top: not negative, the base not above the top; a layer above the ceiling
        // is weather, not a fault.
        row("txtHn", u""_s, 1, u"Нижняя граница облаков 0 м вне таблицы"_s);
        row("txtHn", u"abc"_s, 1, u"«Нижняя граница облаков (Нн), м»: «abc» "_s + noNumber);
        row("txtHn", u"-400"_s, 1, u"«Нижняя граница облаков (Нн), м»: «-400» "_s + negative);
        // The base is compared with the top of 3000 m from the complete entry.
        row("txtHn", u"9999"_s, 1,
            u"«Нижняя граница облаков (Нн), м»: нижняя граница облаков 9999 м выше верхней 3000 м."_s);
        row("txtHn", u"NaN"_s, 1, noNumber);
        row("txtHn", u"٤٠٠"_s, 1, noNumber);
        row("txtHv", u""_s, 0, u"fields.txtObl=0.57"_s);
        row("txtHv", u"abc"_s, 1, u"Поле «Верхняя граница облаков (Нв), м»: «abc» не начинается с числа."_s);
        row("txtHv", u"-5"_s, 1, u"«Верхняя граница облаков (Нв), м»: «-5» "_s + negative);
        // This number can be read but is over the 32767 limit. The 1e309 below is beyond the range
        // of a double, so it gets a message of its own that quotes the text.
        row("txtHv", u"99999"_s, 1,
            u"«Верхняя граница облаков (Нв), м»: число 99999 больше 32767, наибольшего для расчёта."_s);
        // A top of 20000 m is accepted and gives the same cloud time, 0.57, as an empty top.
        row("txtHv", u"20000"_s, 0, u"fields.txtObl=0.57"_s);
        row("txtHv", u"1e309"_s, 1, u"«Верхняя граница облаков (Нв), м»: число «1e309» слишком велико."_s);
        row("txtHv", u"inf"_s, 1, noNumber);
        row("txtHv", u"0x10"_s, 0, u"fields.txtObl=0.57"_s); // 0, the empty top
        row("txtHv", u"🌥"_s, 1, noNumber);

        // Visibility: not negative; 0 stands for 10 km.
        row("txtVidKm", u""_s, 0, u"state.Visibility=0.5"_s);
        row("txtVidKm", u"ab"_s, 1, u"Поле «Видимость, км»: «ab» не начинается с числа."_s);
        row("txtVidKm", u"-5"_s, 1, u"«Видимость, км»: «-5» "_s + negative);
        // Kilometres and tenths are added: 99 km with the entry's 5 tenths is 99.5. An empty field
        // counts as 0, which leaves 0.5 without the kilometres and 4 without the tenths.
        row("txtVidKm", u"99"_s, 0, u"state.Visibility=99.5"_s);
        row("txtVidKm", u"∞"_s, 1, noNumber);
        row("txtVidKm", u"４"_s, 1, noNumber);
        row("txtVidSm", u""_s, 0, u"state.Visibility=4"_s);
        row("txtVidSm", u"a"_s, 1, u"«Видимость, десятые км»: «a» "_s + noNumber);
        row("txtVidSm", u"-1"_s, 1, tooLong);
        row("txtVidSm", u"9"_s, 0, u"state.Visibility=4.9"_s);
        row("txtVidSm", u"∞"_s, 1, noNumber);
        row("txtVidSm", u"٥"_s, 1, noNumber);

        // Hood heights and altitudes: not negative, up to the Л-39's ceiling of 12000 m.
        for (const char* hood : {"txtShtorkaZ", "txtShtorkaO"}) {
            // Both hood fields follow the same rules and differ in caption, and in which of the
            // two the message calls not entered.
            const bool closing = QString::fromLatin1(hood) == u"txtShtorkaZ";
            const QString caption =
                closing ? u"«Высота закрытия шторки, м»: "_s : u"«Высота открытия шторки, м»: "_s;
            // The expected text ends in "=", so the field is read back and must be empty; a wholly
            // empty expected text would skip that check.
            row(hood, u""_s, 0, u"fields.txtZakKab="_s);
            row(hood, u"abc"_s, 1, caption + u"«abc» "_s + noNumber);
            row(hood, u"-100"_s, 1, caption + u"«-100» "_s + negative);
            // One height without the other is no hood flown: both are named.
            row(hood, u"9999"_s, 1,
                closing ? u"«Высота закрытия шторки, м»: 9999 м, а «Высота открытия шторки, м» не введена"_s
                        : u"«Высота открытия шторки, м»: 9999 м, а «Высота закрытия шторки, м» не введена"_s);
            row(hood, u"NaN"_s, 1, noNumber);
            row(hood, u"🌥"_s, 1, noNumber);
        }
        row("txtHpol", u""_s, 1, u"можно только ползать"_s);
        row("txtHpol", u"abc"_s, 1, u"Поле «Высота полёта макс., м»: «abc» не начинается с числа."_s);
        row("txtHpol", u"-500"_s, 1, u"«Высота полёта макс., м»: «-500» "_s + negative);
        // The ceiling itself is allowed, and 12001 in the next row is the first height refused.
        row("txtHpol", u"12000"_s, 0, u"state.MaxAltitude=12000"_s);
        row("txtHpol", u"12001"_s, 1,
            u"«Высота полёта макс., м»: 12001 м выше потолка Л-39 — 12000 м по таблице времени под облаками Л-39."_s);
        row("txtHpol", u"99999"_s, 1, u"«Высота полёта макс., м»: 99999 м выше потолка Л-39"_s);
        row("txtHpol", u"inf"_s, 1, noNumber);
        // The maximum altitude is read from the number at the start, so a unit after it does no
        // harm. The minimum altitude is read strictly and refuses "300м" further down.
        row("txtHpol", u"1500м"_s, 0, u"state.MaxAltitude=1500"_s);
        row("txtHpol", u"１５００"_s, 1, noNumber);
        // With nothing expected, the row checks that the entry is accepted and no more.
        row("txtHmin", u""_s, 0, QString());
        row("txtHmin", u"abc"_s, 1, u"Поле «Высота полёта мин., м»: «abc» — не число."_s);
        row("txtHmin", u"-100"_s, 1, u"«Высота полёта мин., м»: «-100» "_s + negative);
        // The minimum may equal the entry's maximum of 5000 m; one metre more is refused.
        row("txtHmin", u"5000"_s, 0, QString());
        row("txtHmin", u"5001"_s, 1,
            u"«Высота полёта мин., м»: минимальная высота 5001 м выше максимальной 5000 м."_s);
        // Exponent notation is understood, so this is 100000 m and fails on the ceiling rather
        // than as text.
        row("txtHmin", u"1e5"_s, 1, u"«Высота полёта мин., м»: 100000 м выше потолка Л-39"_s);
        row("txtHmin", u"NaN"_s, 1, notANumber);
        row("txtHmin", u"300м"_s, 1, u"«Высота полёта мин., м»: «300м» — не число."_s);

        // Counts: whole numbers, not negative.
        for (const char* count : {"txtPol", "txtZah", "txtPos", "txtVzl"}) {
            // The fragment starts at the closing quote of the caption, so it fits all four fields.
            row(count, u"a"_s, 1, u"»: «a» — не число."_s);
            row(count, u"-1"_s, 1, tooLong);
            row(count, u"9"_s, 0, QString());
            row(count, u"∞"_s, 1, notANumber);
            row(count, u"٣"_s, 1, notANumber);
        }
        row("txtPol", u""_s, 0, u"enabled.cmdWrite=false"_s); // the entry check asks for it
        // An entered 0 is refused at once, while an empty field lets the calculation run and
        // leaves the write button disabled.
        row("txtPol", u"0"_s, 1, u"Поле «Полётов»: 0 — записывается хотя бы один полёт."_s);
        row("txtZah", u""_s, 0, u"enabled.cmdWrite=true"_s);
        row("txtUpr", u""_s, 0, u"enabled.cmdWrite=false"_s);
        row("txtUpr", u"abc"_s, 1, u"Поле «№ упр.»: «abc» — не число."_s);
        row("txtUpr", u"-5"_s, 1, u"«№ упр.»: «-5» "_s + negative);
        row("txtUpr", u"1.5"_s, 1, u"«№ упр.»: «1.5» — не целое число."_s);
        row("txtUpr", u"999"_s, 0, u"enabled.cmdWrite=true"_s); // the recording looks it up
        row("txtUpr", u"NaN"_s, 1, notANumber);
        row("txtUpr", u"٥"_s, 1, notANumber);

        // The drop-downs take their entries only.
        row("cboSys", u""_s, 0, u"fields.cboSys="_s);
        row("cboSys", u"РСП"_s, 0, u"fields.cboSys=РСП"_s);
        row("cboSys", u"ИЛС"_s, 1, u"Система посадки «ИЛС» не из списка: ОСП, РСП, РМС-Р, РМС-Д, РМС-А."_s);
        // The message quotes the first 40 characters and an ellipsis, which also keeps it under
        // the length that fieldRules allows.
        row("cboSys", u"x"_s.repeated(10000), 1, u"«"_s + u"x"_s.repeated(40) + u"…» не из списка"_s);
        row("cboTyp", u"Ан-2"_s, 1, u"Тип самолёта «Ан-2» не из списка"_s);

        // The date: a date of 1930-2029 in dd.mm.yy.
        row("txtDate", u""_s, 1, u"Не введена дата полётов"_s);
        row("txtDate", u"abc"_s, 1, u"«abc», это не дата полётов"_s);
        row("txtDate", u"-1.01.04"_s, 1, u"это не дата полётов"_s);
        row("txtDate", u"31.02.04"_s, 1, u"это не дата полётов"_s);
        // Single-digit days and months and a four-digit year are accepted, and the date is kept in
        // the two-digit form.
        row("txtDate", u"1.9.2004"_s, 0, u"state.FlightDate=01.09.04"_s);
        // Today is 24.09.04 for these runs, so this is the first day that lies in the future.
        row("txtDate", u"25.09.04"_s, 1, u"позже сегодняшней (24.09.04)"_s);
    }
    void fieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // The row's own word goes last, so that it replaces the value of the complete entry.
        const auto run = test::runCli(QStringList{u"--json"_s, u"calc"_s} + completeL39 +
                                          QStringList{field + u'=' + value},
                                      dir.path());
        QVERIFY2(run.status == status, qPrintable(QString::number(run.status) + u" "_s + run.err));
        if (status != 0) {
            QVERIFY2(run.err.contains(expected), qPrintable(run.err));
            QVERIFY2(run.err.size() < 600, "a long text is quoted cut short");
            return;
        }
        // An accepted value must raise no check message. The two exceptions are fields whose empty
        // text passes the calculation but is then asked for by the entry check.
        QVERIFY2(!run.out.contains(u"Проверка данных"_s) || field == u"txtPol" || field == u"txtUpr",
                 qPrintable(run.out));
        if (expected.isEmpty()) return;
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QString path = expected.section(u'=', 0, 0);
        // Everything after the first "=" is the expected value, and it may be empty.
        QCOMPARE(reportValue(report, path), expected.section(u'=', 1));
    }

    // Every fault of the form in one message, in the order of the form, and nothing computed.
    void allFaultsInOneMessage() {
        const auto run = test::runCli(QStringList{u"--json"_s, u"calc"_s} + completeL39 +
                                          QStringList{u"txtBal=-1"_s, u"txtHv=abc"_s, u"txtHmin=9000"_s},
                                      dir.path());
        // The refusal still prints its JSON report, which the checks below read from the output.
        QCOMPARE(run.status, 1);
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QJsonArray messages = report[u"messages"_s].toArray();
        QCOMPARE(messages.size(), 1);
        const QJsonObject m = messages.first().toObject();
        QCOMPARE(m[u"title"_s].toString(), u"Проверка данных"_s);
        QCOMPARE(m[u"icon"_s].toString(), u"exclamation"_s);
        const QStringList lines = m[u"text"_s].toString().split(u'\n');
        // Three faults give three lines, and the request to correct them is the fourth.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith(u"Поле «Облачность, баллов»:"_s));
        QVERIFY(lines[1].startsWith(u"Поле «Верхняя граница облаков (Нв), м»:"_s));
        // 9000 m is below the ceiling of 12000 m, so the fault is that it exceeds the entry's
        // maximum of 5000 m.
        QVERIFY(lines[2].contains(
            u"«Высота полёта мин., м»: минимальная высота 9000 м выше максимальной 5000 м"_s));
        QCOMPARE(lines[3], u"Исправьте и снова нажмите Считать."_s);
        QCOMPARE(report[u"fields"_s].toObject()[u"txtSMU"_s].toObject()[u"text"_s].toString(), QString());
        QCOMPARE(report[u"enabled"_s].toObject()[u"cmdWrite"_s].toBool(), false);
    }

    // An import refuses the line as "Считать" would and names it.
    void importRefusesTheLine() {
        // The import gets a folder of its own, so nothing it or ensure does there can reach the
        // folder shared by the field rules.
        QTemporaryDir program;
        QCOMPARE(test::buildSampleReferenceDatabase(program.path()), QString());
        QVERIFY(test::runCli({u"ensure"_s}, program.path()).status == 0);
        QFile csv(program.filePath(u"flights.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(u"txtDate,cboTyp,txtTpolChas,txtTpolMin,txtHpol,txtBal,optDSMU,optForward,optPrivate,"
                  u"txtPol,txtUpr\n"
                  u"24.09.04,Л-39,1,00,5000,3,1,1,1,1,5\n"
                  u"23.09.04,Л-39,1,00,5000,-5,1,1,1,1,5\n"_s.toUtf8());
        // The file is closed first, so that its buffered text is on disk when the import reads it.
        csv.close();
        const auto run = test::runCli({u"import"_s, csv.fileName()}, program.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"«flights.csv», строка 3: "_s) &&
                     run.err.contains(u"«Облачность, баллов»: «-5»"_s),
                 qPrintable(run.err));
        // The good flight stands before the faulty one, yet no output may report it as done.
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestCliFieldRules)
#include "tst_CliFieldRules.moc"
