#include "entry/EntryForm.h"
#include "entry/FlightEntry.h"
#include "entry/SmuCalculation.h"
#include "reference/MemoryReferenceTables.h"
#include "reference/SqliteReferenceTables.h"
#include "support/ReferenceFixture.h"

#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Small reference tables whose numbers make the expected minutes easy to work out by hand.
//
// Л-39 below-cloud table (height m -> seconds): 0:0 200:240 400:360 600:480 1000:720 2000:1200 5000:2400
// Л-39 in-cloud grid, columns by cloud top 1000 3000 6000 12000, rows by cloud base:
//   base    0:  300  900 1800 3600
//   base  200:  240  840 1740 3540
//   base  400:  180  780 1680 3480
//   base  600:  120  720 1620 3420
//   base 1000:   60  660 1560 3360
//   base 2000:   60  300 1200 3000
// The other types share a below-cloud table 0:0 200:200 500:400 1000:600 3000:1200 8000:3000 and a
// grid by cloud thickness 100 500 1000 3000 12000 whose times do not depend on the base:
// 60 180 300 600 1800.
MemoryReferenceTables sampleTables() {
    MemoryReferenceTables t;
    t.setView(u"Z_Time_Pod_L39"_s,
              {{0, 0}, {200, 240}, {400, 360}, {600, 480}, {1000, 720}, {2000, 1200}, {5000, 2400}});
    t.setView(u"Z_Time_Obl_L39"_s, {{-1, 1000, 3000, 6000, 12000},
                                    {0, 300, 900, 1800, 3600},
                                    {200, 240, 840, 1740, 3540},
                                    {400, 180, 780, 1680, 3480},
                                    {600, 120, 720, 1620, 3420},
                                    {1000, 60, 660, 1560, 3360},
                                    {2000, 60, 300, 1200, 3000}});
    for (const auto& type : {u"Su24"_s, u"Su25"_s, u"Su27"_s, u"MiG29"_s, u"MiG31"_s}) {
        t.setView(u"Z_Time_Pod_"_s + type,
                  {{0, 0}, {200, 200}, {500, 400}, {1000, 600}, {3000, 1200}, {8000, 3000}});
        TableRecords grid = {{-1, 100, 500, 1000, 3000, 12000}};
        for (double base : {0, 200, 500, 1000, 3000, 8000})
            grid.append({base, 60, 180, 300, 600, 1800});
        t.setView(u"Z_Time_Obl_"_s + type, grid);
    }
    t.addExercise(5, u"Полёт по кругу"_s);
    return t;
}

// One run of "Считать" on a form filled like a pilot would fill it.
struct Calc {
    EntryForm form;
    SharedState state;
    ScriptedDialogs dialogs;
    MemoryReferenceTables tables = sampleTables();
    CalculationRun run;

    // A complete Л-39 day entry, 1 h 00 min, altitude 1500 m, no weather yet.
    Calc() {
        form.txtDate = u"24.09.04"_s;
        enter({u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=1500"_s, u"optDSMU=1"_s,
               u"optForward=1"_s, u"optPrivate=1"_s, u"txtPol=1"_s, u"txtUpr=5"_s});
    }
    void enter(const QStringList& assignments) {
        for (const QString& a : assignments) {
            const auto eq = a.indexOf(u'=');
            const QString why = enterField(form, state, a.left(eq), a.mid(eq + 1));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
    }
    QDate today{2030, 1, 1};
    CalculationRun press() {
        dialogs.records.clear();
        run = calculateFlight(form, state, dialogs, tables, today);
        return run;
    }
    QStringList messageTitles() const {
        QStringList titles;
        for (const auto& m : dialogs.messages())
            titles.append(m.title);
        return titles;
    }
};

} // namespace

class TestSmuCalculation : public QObject {
    Q_OBJECT
private slots:
    void timeForm_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("5") << 5 << u"0.05"_s;
        QTest::newRow("65") << 65 << u"1.05"_s;
        QTest::newRow("600") << 600 << u"10.00"_s;
        QTest::newRow("546") << 546 << u"9.06"_s;
    }
    void timeForm() {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(minutesText(minutes), text);
    }

    // Every case of the weather and hood table on the Л-39 tables above: 1 h 00 min = 3600 s,
    // day minima base 250/300 m, visibility 4.0/4.5 km.
    void thirteenCases_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("smuCase");
        QTest::addColumn<QString>("zakKab");
        QTest::addColumn<QString>("obl");
        QTest::addColumn<QString>("smu");

        // Few clouds, good visibility, hood closed at 300 and opened at 500: key 400 -> 360 s
        // outside the hood, 3600 - 360 = 3240 s = 54 min under it.
        QTest::newRow("1 few clouds, hood")
            << QStringList{u"txtBal=5"_s, u"txtShtorkaZ=300"_s, u"txtShtorkaO=500"_s} << 1 << u"0.54"_s
            << QString() << QString();
        // The same without hood: nothing counts.
        QTest::newRow("2 few clouds")
            << QStringList{u"txtBal=5"_s} << 2 << QString() << QString() << QString();
        // Visibility 3 km <= 4.0: the whole 60 min are СМУ; the hood is not looked up here.
        QTest::newRow("3 poor visibility, hood")
            << QStringList{u"txtBal=5"_s, u"txtVidKm=3"_s, u"txtShtorkaZ=300"_s, u"txtShtorkaO=500"_s} << 3
            << QString() << QString() << u"1.00"_s;
        // 8 points, base 1000 above the altitude 800, visibility 10: above the minimum;
        // hood key 400 -> 54 min under the hood.
        QTest::newRow("4 below clouds, hood")
            << QStringList{u"txtBal=8"_s,    u"txtHn=1000"_s,      u"txtHv=3000"_s,
                           u"txtHpol=800"_s, u"txtShtorkaZ=300"_s, u"txtShtorkaO=500"_s}
            << 4 << u"0.54"_s << QString() << QString();
        QTest::newRow("5 below clouds")
            << QStringList{u"txtBal=8"_s, u"txtHn=1000"_s, u"txtHv=3000"_s, u"txtHpol=800"_s} << 5
            << QString() << QString() << QString();
        // Base 200 <= 250: below the minimum. Hood key 400 -> 360 s outside: 54 min under the
        // hood, and the 360 s = 6 min outside it count as СМУ.
        QTest::newRow("6 below clouds, low base, hood")
            << QStringList{u"txtBal=8"_s,    u"txtHn=200"_s,       u"txtHv=3000"_s,
                           u"txtHpol=150"_s, u"txtShtorkaZ=300"_s, u"txtShtorkaO=500"_s}
            << 6 << u"0.54"_s << QString() << u"0.06"_s;
        // Without hood the whole 60 min are СМУ.
        QTest::newRow("7 below clouds, low base")
            << QStringList{u"txtBal=8"_s, u"txtHn=200"_s, u"txtHv=3000"_s, u"txtHpol=150"_s} << 7 << QString()
            << QString() << u"1.00"_s;
        // Into the clouds: base 400, top 3000, altitude 5000. Below the base 360 s (6 min), in
        // clouds grid(400, 3000) = 780 s (13 min). Hood 1000/1000 -> key 1000 -> 720 s > 360:
        // under the hood 3600 - 720 = 2880 s (48 min); above 720 - 360 - 780 = -420 s (-7 min),
        // which the СМУ total counts as none: 0 + 13 + 0 = 13 min.
        QTest::newRow("8 into clouds, hood late")
            << QStringList{u"txtBal=8"_s,     u"txtHn=400"_s,        u"txtHv=3000"_s,
                           u"txtHpol=5000"_s, u"txtShtorkaZ=1000"_s, u"txtShtorkaO=1000"_s}
            << 8 << u"0.48"_s << u"0.13"_s << u"0.13"_s;
        // Hood 200/400 -> key 300, between 240 s and 360 s: 300 s <= 360. Under the hood
        // 3600 - 300 - 780 = 2520 s (42 min); СМУ = the 13 min in clouds.
        QTest::newRow("9 into clouds, hood early")
            << QStringList{u"txtBal=8"_s,     u"txtHn=400"_s,       u"txtHv=3000"_s,
                           u"txtHpol=5000"_s, u"txtShtorkaZ=200"_s, u"txtShtorkaO=400"_s}
            << 9 << u"0.42"_s << u"0.13"_s << u"0.13"_s;
        // No hood: above the clouds 3600 - 360 - 780 = 2460 s (41 min); СМУ 13 + 41 = 54 min.
        QTest::newRow("10 into clouds")
            << QStringList{u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s} << 10
            << QString() << u"0.13"_s << u"0.54"_s;
        // Visibility 4 km <= 4.0: below the minimum. As case 8, plus the 6 min below the base:
        // 6 + 13 + 0 = 19 min.
        QTest::newRow("11 into clouds, poor visibility, hood late")
            << QStringList{u"txtBal=8"_s,   u"txtHn=400"_s,        u"txtHv=3000"_s,      u"txtHpol=5000"_s,
                           u"txtVidKm=4"_s, u"txtShtorkaZ=1000"_s, u"txtShtorkaO=1000"_s}
            << 11 << u"0.48"_s << u"0.13"_s << u"0.19"_s;
        // As case 9, plus the 300 s (5 min) outside the hood: 5 + 13 = 18 min.
        QTest::newRow("12 into clouds, poor visibility, hood early")
            << QStringList{u"txtBal=8"_s,   u"txtHn=400"_s,       u"txtHv=3000"_s,     u"txtHpol=5000"_s,
                           u"txtVidKm=4"_s, u"txtShtorkaZ=200"_s, u"txtShtorkaO=400"_s}
            << 12 << u"0.42"_s << u"0.13"_s << u"0.18"_s;
        // 6 below + 13 in + 41 above = 60 min, the whole flight.
        QTest::newRow("13 into clouds, poor visibility")
            << QStringList{u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s, u"txtVidKm=4"_s}
            << 13 << QString() << u"0.13"_s << u"1.00"_s;

        // The times a case computes are held within their bounds: the time in clouds is time in
        // complex weather, and neither is longer than the flight.
        // 10 min through the layer from 400 to 3000 m: 6 min below and 13 min in clouds, so the
        // time above comes out at 10 - 6 - 13 min. The whole flight is in clouds.
        QTest::newRow("10 short flight, thick layer")
            << QStringList{u"txtTpolChas=0"_s, u"txtTpolMin=10"_s, u"txtBal=8"_s,
                           u"txtHn=400"_s,     u"txtHv=3000"_s,    u"txtHpol=5000"_s}
            << 10 << QString() << u"0.10"_s << u"0.10"_s;
        // Below the minimum: 6 + 13 + 0 = 19 min, the rounding correction takes one, and the
        // bounds bring both to the flight's 10 min.
        QTest::newRow("13 short flight, thick layer")
            << QStringList{u"txtTpolChas=0"_s, u"txtTpolMin=10"_s, u"txtBal=8"_s,  u"txtHn=400"_s,
                           u"txtHv=3000"_s,    u"txtHpol=5000"_s,  u"txtVidKm=4"_s}
            << 13 << QString() << u"0.10"_s << u"0.10"_s;
        // Case 9 twice above the clouds: 2 x 13 min in clouds, while the СМУ total of one flight
        // (13 min) less 6 min below the clouds for the second would leave 7 min.
        QTest::newRow("9 series") << QStringList{u"txtPol=2"_s,       u"txtBal=8"_s,     u"txtHn=400"_s,
                                                 u"txtHv=3000"_s,     u"txtHpol=5000"_s, u"txtShtorkaZ=200"_s,
                                                 u"txtShtorkaO=400"_s}
                                  << 9 << u"0.42"_s << u"0.26"_s << u"0.26"_s;
    }
    void thirteenCases() {
        QFETCH(QStringList, fields);
        QFETCH(int, smuCase);
        QFETCH(QString, zakKab);
        QFETCH(QString, obl);
        QFETCH(QString, smu);
        Calc c;
        c.enter(fields);
        const auto run = c.press();
        QCOMPARE(run.outcome, CalculationOutcome::Completed);
        QCOMPARE(run.smuCase, smuCase);
        QCOMPARE(c.form.txtZakKab.text, zakKab);
        QCOMPARE(c.form.txtZakKab.visible, !zakKab.isEmpty());
        QCOMPARE(c.form.txtObl.text, obl);
        QCOMPARE(c.form.txtObl.visible, !obl.isEmpty());
        QCOMPARE(c.form.txtSMU.text, smu);
        QCOMPARE(c.form.txtSMU.visible, !smu.isEmpty());
        QCOMPARE(c.dialogs.messages().size(), 0);
        QVERIFY(c.form.cmdWriteEnabled);
    }

    // A negative time leaves its field empty without touching its visibility; 0 hides it.
    void negativeAndZeroTimesAndVisibility() {
        Calc c;
        c.form.txtSMU.visible = true;
        c.enter({u"txtBal=5"_s});
        c.press(); // case 2: everything 0
        QVERIFY(!c.form.txtZakKab.visible);
        QVERIFY(!c.form.txtObl.visible);
        QVERIFY(c.form.txtSMU.visible); // SmuTotal 0 leaves its visibility alone
        QVERIFY(c.form.txtSMU.text.isEmpty());
        QVERIFY(!c.form.txtUMP.visible);
    }

    // The minute lost or gained by rounding each part is corrected, in both directions.
    void roundingCorrection_data() {
        QTest::addColumn<double>("belowSeconds");
        QTest::addColumn<double>("inCloudSeconds");
        QTest::addColumn<QString>("obl");
        QTest::addColumn<int>("aboveMinutes");
        // 150 s -> 2 min, 270 s -> 4 min, above 3600 - 420 = 3180 s = 53 min: 2 + 4 + 53 = 59 < 60,
        // so one minute more in clouds: 5 min, СМУ 60.
        QTest::newRow("lost minute") << 150.0 << 270.0 << u"0.05"_s << 53;
        // 210 s -> 4 min, 330 s -> 6 min, above 3600 - 540 = 3060 s = 51 min: 4 + 6 + 51 = 61 > 60,
        // so one minute less above: 50 min, СМУ 60.
        QTest::newRow("gained minute") << 210.0 << 330.0 << u"0.06"_s << 50;
        // 240 s -> 4, 300 s -> 5, 3060 s -> 51: exactly 60, nothing to correct.
        QTest::newRow("exact") << 240.0 << 300.0 << u"0.05"_s << 51;
    }
    void roundingCorrection() {
        QFETCH(double, belowSeconds);
        QFETCH(double, inCloudSeconds);
        QFETCH(QString, obl);
        QFETCH(int, aboveMinutes);
        Calc c;
        c.tables.setView(u"Z_Time_Pod_L39"_s, {{0, 0}, {500, belowSeconds}, {5000, 2000}});
        c.tables.setView(u"Z_Time_Obl_L39"_s, {{-1, 1000, 5000}, {0, 100, 100}, {500, inCloudSeconds, 100}});
        // Case 13: base 500, top 1000, altitude 2000, visibility 4 km below the minimum.
        c.enter({u"txtBal=8"_s, u"txtHn=500"_s, u"txtHv=1000"_s, u"txtHpol=2000"_s, u"txtVidKm=4"_s});
        QCOMPARE(c.press().smuCase, 13);
        QCOMPARE(c.form.txtObl.text, obl);
        QCOMPARE(c.form.txtSMU.text, u"1.00"_s);
        QCOMPARE(int(c.state.TimeAboveClouds), aboveMinutes);
        QCOMPARE(int(c.state.SmuTotal), 60);
    }

    // A series of like flights (txtPol >= 2).
    void seriesOfFlights_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("obl");
        QTest::addColumn<QString>("smu");
        // Case 10 twice, above the clouds: 2 x 13 min in clouds; СМУ 54 - 6 min below = 48.
        QTest::newRow("above the clouds")
            << QStringList{u"txtPol=2"_s, u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s}
            << u"0.26"_s << u"0.48"_s;
        // Case 13 twice: in clouds doubled, СМУ below the clouds stays counted once: 60.
        QTest::newRow("above the clouds, poor visibility")
            << QStringList{u"txtPol=2"_s,   u"txtBal=8"_s,     u"txtHn=400"_s,
                           u"txtHv=3000"_s, u"txtHpol=5000"_s, u"txtVidKm=4"_s}
            << u"0.26"_s << u"1.00"_s;
        // Altitude 2500 below the top 3000: in clouds 3600 - 360 = 3240 s (54 min) for one
        // flight; for two, 60 - 2 x 6 = 48 min, and that is the СМУ time.
        QTest::newRow("inside the clouds")
            << QStringList{u"txtPol=2"_s, u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=2500"_s}
            << u"0.48"_s << u"0.48"_s;
        // Altitude equal to the top: the flight stays in the clouds (54 min) and the series changes nothing.
        QTest::newRow("at the top") << QStringList{u"txtPol=2"_s, u"txtBal=8"_s, u"txtHn=400"_s,
                                                   u"txtHv=3000"_s, u"txtHpol=3000"_s}
                                    << u"0.54"_s << u"0.54"_s;
    }
    void seriesOfFlights() {
        QFETCH(QStringList, fields);
        QFETCH(QString, obl);
        QFETCH(QString, smu);
        Calc c;
        c.enter(fields);
        QCOMPARE(c.press().outcome, CalculationOutcome::Completed);
        QCOMPARE(c.form.txtObl.text, obl);
        QCOMPARE(c.form.txtSMU.text, smu);
    }

    // Landings at the weather minimum: 3.0 km is not below the Л-39 minimum of 3.0 km, 2.9 is;
    // a base below 300 m counts too, an unknown base (0) does not.
    void landingsAtMinimum_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("ump");
        QTest::newRow("3.0 km") << QStringList{u"txtVidKm=3"_s} << QString();
        QTest::newRow("2.9 km") << QStringList{u"txtVidKm=2"_s, u"txtVidSm=9"_s} << u"1"_s;
        QTest::newRow("base 200") << QStringList{u"txtHn=200"_s, u"txtHv=3000"_s} << u"1"_s;
        QTest::newRow("base 300") << QStringList{u"txtHn=300"_s, u"txtHv=3000"_s} << QString();
        QTest::newRow("2.9 km, no landings typed")
            << QStringList{u"txtVidKm=2"_s, u"txtVidSm=9"_s, u"txtPos="_s} << QString();
    }
    void landingsAtMinimum() {
        QFETCH(QStringList, fields);
        QFETCH(QString, ump);
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtZah=1"_s, u"txtPos=1"_s});
        c.enter(fields);
        QCOMPARE(c.press().outcome, CalculationOutcome::Completed);
        QCOMPARE(c.form.txtUMP.text, ump);
        QCOMPARE(c.form.txtUMP.visible, !ump.isEmpty());
    }

    // The landing minima are the Л-39's; another type keeps those of the last Л-39 calculation
    // (none before any, so no landing counts).
    void landingMinimaKeptForOtherTypes() {
        Calc c;
        c.enter({u"cboTyp=МиГ-29"_s, u"txtBal=5"_s, u"txtVidKm=2"_s, u"txtZah=1"_s, u"txtPos=1"_s});
        c.press();
        QVERIFY(!c.form.txtUMP.visible);
        c.enter({u"cboTyp=Л-39"_s});
        c.press();
        QCOMPARE(c.form.txtUMP.text, u"1"_s);
        c.enter({u"cboTyp=МиГ-29"_s});
        c.press();
        QCOMPARE(c.form.txtUMP.text, u"1"_s);
    }

    void readingTheForm() {
        Calc c;
        c.enter({u"txtBal=10"_s, u"txtVidKm=4"_s, u"txtVidSm=5"_s});
        c.press();
        QCOMPARE(c.state.CloudAmount, Int16(10));
        QCOMPARE(c.state.Visibility, 4.5f);
        QCOMPARE(c.state.MaxAltitude, Int16(1500));
        QCOMPARE(c.state.FlightDate, u"24.09.04"_s);
        QCOMPARE(c.state.CaptionMonth, u"09"_s);

        c.enter({u"txtVidKm="_s, u"txtVidSm="_s, u"txtHpol=1500м"_s});
        c.press();
        QCOMPARE(c.state.Visibility, 10.0f);
        QCOMPARE(c.state.MaxAltitude, Int16(1500));
    }

    // An empty cloud top is 12000 m: a flight that reaches the clouds stays in them, all of its
    // time above the base (3600 - 360 s = 54 min) is in clouds.
    void emptyCloudTop() {
        Calc c;
        c.enter({u"txtBal=8"_s, u"txtHn=400"_s, u"txtHpol=5000"_s});
        QCOMPARE(c.press().smuCase, 10);
        QCOMPARE(c.state.CloudTop, Int16(12000));
        QCOMPARE(c.form.txtObl.text, u"0.54"_s);
        QCOMPARE(c.form.txtSMU.text, u"0.54"_s);
    }

    void landingsNeverExceedApproaches() {
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtZah=2"_s, u"txtPos=3"_s});
        c.press();
        QCOMPARE(c.form.txtPos, u"2"_s);
        c.enter({u"txtZah=3"_s, u"txtPos=2"_s});
        c.press();
        QCOMPARE(c.form.txtPos, u"2"_s);
    }

    // 9 h 06 min is 32760 s and fits 16 bits; 9 h 07 min does not.
    void flightTimeOverflow_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("overflow");
        QTest::newRow("9 h 06 min") << u"06"_s << false;
        QTest::newRow("9 h 07 min") << u"07"_s << true;
    }
    void flightTimeOverflow() {
        QFETCH(QString, minutes);
        QFETCH(bool, overflow);
        Calc c;
        c.enter({u"txtTpolChas=9"_s, u"txtTpolMin="_s + minutes, u"txtBal=5"_s, u"txtVidKm=3"_s});
        const auto run = c.press();
        if (overflow) {
            QCOMPARE(run.outcome, CalculationOutcome::Overflow);
            const auto messages = c.dialogs.messages();
            QCOMPARE(messages.size(), 2);
            QCOMPARE(messages[0].title, u"Ошибка переполнения"_s);
            QCOMPARE(messages[0].text,
                     u"Переполнение текстового окна ввода данных. Уберите лишний символ."_s);
            QCOMPARE(messages[0].icon, MessageIcon::None);
            QCOMPARE(messages[1].title, u"Ошибка"_s);
            QVERIFY(
                messages[1].text.startsWith(u"По всей видимости, Вы допустили ошибку при вводе данных."_s));
            QVERIFY(!messages[1].text.contains(u"Excel"_s)); // nothing here runs Access or Excel
            // It names the fields, what they hold and the limit.
            QVERIFY2(messages[1].text.contains(u"«Налёт, ч» и «Налёт, мин» — 9 ч 7 мин"_s) &&
                         messages[1].text.contains(u"не больше 9 ч 06 мин"_s),
                     qPrintable(messages[1].text));
            QCOMPARE(messages[1].icon, MessageIcon::None);
            QVERIFY(c.form.txtSMU.text.isEmpty());
        } else {
            QCOMPARE(run.outcome, CalculationOutcome::Completed);
            QCOMPARE(c.form.txtSMU.text, u"9.06"_s); // case 3: the whole flight
        }
    }

    // A field that holds what it cannot mean stops the run before anything is read: one message
    // naming it (here the ceiling of the Л-39 table above, 5000 m), the results emptied.
    void fieldFaultStopsTheRun() {
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtVidKm=3"_s});
        c.press();
        QCOMPARE(c.form.txtSMU.text, u"1.00"_s);
        c.enter({u"txtHpol=40000"_s});
        QCOMPARE(c.press().outcome, CalculationOutcome::BadField);
        const auto messages = c.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, u"Проверка данных"_s);
        QVERIFY2(messages[0].text.startsWith(u"Поле «Высота полёта макс., м»: 40000 м выше потолка "
                                             u"Л-39 — 5000 м по таблице времени под облаками Л-39."_s),
                 qPrintable(messages[0].text));
        QVERIFY(c.form.txtSMU.text.isEmpty());
        // The changed altitude took "Записать" away; the refused run does not give it back.
        QVERIFY(!c.form.cmdWriteEnabled);
    }

    void missingAltitude_data() {
        QTest::addColumn<QString>("altitude");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << u"0"_s;
    }
    void missingAltitude() {
        QFETCH(QString, altitude);
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtVidKm=3"_s});
        c.press();
        QCOMPARE(c.form.txtSMU.text, u"1.00"_s);
        c.enter({u"txtHpol="_s + altitude});
        QCOMPARE(c.press().outcome, CalculationOutcome::NoAltitude);
        const auto messages = c.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, u"Высота"_s);
        QCOMPARE(messages[0].text, u"На такой высоте можно только ползать. Не забывайте вводить высоту."_s);
        QCOMPARE(messages[0].icon, MessageIcon::None);
        QVERIFY(c.form.txtSMU.text.isEmpty()); // emptied at the start
    }

    // Errors other than overflow: one critical message "N: description"; the results stay
    // emptied and "Записать" keeps its state.
    void otherErrors_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("dropTable");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("base outside the table")
            << QStringList{u"txtBal=8"_s, u"txtHn=3000"_s, u"txtHv=4000"_s, u"txtHpol=5000"_s} << false
            << u"5: "_s;
        QTest::newRow("view missing")
            << QStringList{u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s} << true
            << QString();
    }
    void otherErrors() {
        QFETCH(QStringList, fields);
        QFETCH(bool, dropTable);
        QFETCH(QString, prefix);
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtVidKm=3"_s});
        c.press();
        QVERIFY(c.form.cmdWriteEnabled);
        QCOMPARE(c.form.txtSMU.text, u"1.00"_s);
        c.enter(fields);
        if (dropTable) c.tables = MemoryReferenceTables();
        QCOMPARE(c.press().outcome, CalculationOutcome::Failed);
        const auto messages = c.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, u"frmSMU.cmdOK_Click"_s);
        QCOMPARE(messages[0].icon, MessageIcon::Critical);
        QVERIFY2(messages[0].text.startsWith(prefix), qPrintable(messages[0].text));
        QVERIFY(messages[0].text.contains(u": "_s));
        QVERIFY(c.form.txtSMU.text.isEmpty());
        QVERIFY(!c.form.cmdWriteEnabled); // the changed inputs were never computed
    }

    // The message names what is missing, as the form's frames are captioned.
    void incompleteEntry_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("missing");
        QTest::newRow("exercise") << QStringList{u"txtUpr="_s} << u"«№ упр.»"_s;
        QTest::newRow("flights and role")
            << QStringList{u"txtPol="_s, u"optPrivate=0"_s}
            << u"«Полёт» (в составе экипажа, инструкторский или на себя), «Полётов»"_s;
        QTest::newRow("day and seat")
            << QStringList{u"optDSMU=0"_s, u"optForward=0"_s} << u"«Полёты» (день или ночь), «Сидение»"_s;
    }
    void incompleteEntry() {
        QFETCH(QStringList, fields);
        QFETCH(QString, missing);
        Calc c;
        c.enter(QStringList{u"txtBal=5"_s} + fields);
        QCOMPARE(c.press().outcome, CalculationOutcome::Completed);
        const auto messages = c.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, u"Проверка данных"_s);
        QCOMPARE(messages[0].text, u"Не все необходимые данные внесены. Не заполнено: "_s + missing +
                                       u". Исправьте и снова нажмите Считать."_s);
        QCOMPARE(messages[0].icon, MessageIcon::Exclamation);
        QVERIFY(!c.form.cmdWriteEnabled);
    }

    // Any change of an input after "Считать" takes "Записать" away until "Считать" runs again:
    // the flight would otherwise be recorded with times computed from the old inputs.
    void changedInputDisablesWrite_data() {
        QTest::addColumn<QString>("field");
        for (const auto& f : {u"txtTpolChas=2"_s, u"txtTpolMin=30"_s, u"txtHv=3000"_s, u"txtHmin=300"_s,
                              u"txtUpr=6"_s, u"txtDate=25.09.04"_s, u"cboTyp=Су-27"_s, u"cboSys=ОСП"_s,
                              u"optNSMU=1"_s, u"optTeacher=1"_s, u"txtVidSm=5"_s, u"txtPos=1"_s})
            QTest::newRow(qPrintable(f)) << f;
    }
    void changedInputDisablesWrite() {
        QFETCH(QString, field);
        Calc c;
        c.press();
        QVERIFY(c.form.cmdWriteEnabled);
        c.enter({field});
        QVERIFY(!c.form.cmdWriteEnabled);
        QVERIFY(c.form.cmdOKEnabled);
        c.enter({u"cboTyp=Л-39"_s});
        c.press();
        QVERIFY(c.form.cmdWriteEnabled);
    }

    // Other types are computed but not recorded: results, then the notice, "Записать" off.
    void otherTypeComputesOnly() {
        Calc c;
        c.enter({u"txtBal=5"_s, u"txtVidKm=3"_s});
        c.press();
        QVERIFY(c.form.cmdWriteEnabled);
        c.enter({u"cboTyp=Су-27"_s});
        QCOMPARE(c.press().outcome, CalculationOutcome::Completed);
        QCOMPARE(c.form.txtSMU.text, u"1.00"_s); // 3 km <= 3.0 of the other types: all СМУ
        const auto messages = c.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, u"Информация"_s);
        QVERIFY(messages[0].text.contains(u"подбивания  итогов по самолёту Л-39"_s));
        QCOMPARE(messages[0].icon, MessageIcon::Information);
        QVERIFY(!c.form.cmdWriteEnabled);
    }

    void typeSettings_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("belowView");
        QTest::addColumn<QString>("inView");
        QTest::addColumn<int>("base1");
        QTest::addColumn<float>("vis1");
        QTest::addColumn<int>("base2");
        QTest::addColumn<float>("vis2");
        QTest::addColumn<int>("cloudKey"); // base 500, top 3000
        QTest::newRow("Л-39 day") << u"Л-39"_s << false << u"Z_Time_Pod_L39"_s << u"Z_Time_Obl_L39"_s << 250
                                  << 4.0f << 300 << 4.5f << 3000;
        QTest::newRow("Л-39 night") << u"Л-39"_s << true << u"Z_Time_Pod_L39"_s << u"Z_Time_Obl_L39"_s << 300
                                    << 4.5f << 400 << 5.0f << 3000;
        QTest::newRow("Су-24 day") << u"Су-24"_s << false << u"Z_Time_Pod_Su24"_s << u"Z_Time_Obl_Su24"_s
                                   << 400 << 3.0f << 500 << 4.0f << 2500;
        QTest::newRow("Су-25 night") << u"Су-25"_s << true << u"Z_Time_Pod_Su25"_s << u"Z_Time_Obl_Su25"_s
                                     << 500 << 4.0f << 600 << 5.0f << 2500;
        QTest::newRow("Су-27 day") << u"Су-27"_s << false << u"Z_Time_Pod_Su27"_s << u"Z_Time_Obl_Su27"_s
                                   << 400 << 3.0f << 500 << 4.0f << 2500;
        QTest::newRow("МиГ-29 night") << u"МиГ-29"_s << true << u"Z_Time_Pod_MiG29"_s << u"Z_Time_Obl_MiG29"_s
                                      << 500 << 4.0f << 600 << 5.0f << 2500;
        QTest::newRow("МиГ-31 day") << u"МиГ-31"_s << false << u"Z_Time_Pod_MiG31"_s << u"Z_Time_Obl_MiG31"_s
                                    << 400 << 3.0f << 500 << 4.0f << 2500;
    }
    void typeSettings() {
        QFETCH(QString, type);
        QFETCH(bool, night);
        QFETCH(QString, belowView);
        QFETCH(QString, inView);
        QFETCH(int, base1);
        QFETCH(float, vis1);
        QFETCH(int, base2);
        QFETCH(float, vis2);
        QFETCH(int, cloudKey);
        Calc c;
        c.enter(
            {u"cboTyp="_s + type, night ? u"optNSMU=1"_s : u"optDSMU=1"_s, u"txtHn=500"_s, u"txtHv=3000"_s});
        c.state.CloudBase = 500;
        c.state.CloudTop = 3000;
        c.state.CloudKey = 7777; // left by an earlier calculation: no type may reuse it
        loadTypeSettings(c.form, c.state);
        QCOMPARE(c.state.BelowCloudQuery, belowView);
        QCOMPARE(c.state.InCloudQuery, inView);
        QCOMPARE(int(c.state.MinBase1), base1);
        QCOMPARE(c.state.MinVisibility1, vis1);
        QCOMPARE(int(c.state.MinBase2), base2);
        QCOMPARE(c.state.MinVisibility2, vis2);
        QCOMPARE(int(c.state.CloudKey), cloudKey);
    }

    // Су-25 flies into the clouds with the thickness as its column key: base 500, top 1500 is
    // 1000 m thick -> 300 s in clouds = 5 min, whatever an earlier Л-39 calculation left.
    void su25UsesTheThickness() {
        Calc c;
        c.enter({u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s});
        c.press(); // Л-39: key 3000
        c.enter({u"cboTyp=Су-25"_s, u"txtHn=500"_s, u"txtHv=1500"_s});
        QCOMPARE(c.press().smuCase, 10);
        QCOMPARE(int(c.state.CloudKey), 1000);
        QCOMPARE(c.form.txtObl.text, u"0.05"_s);
    }

    void noTypeChosenSetsNothing() {
        Calc c;
        c.form.cboTyp.choose(QString());
        c.state.BelowCloudQuery = u"left"_s;
        loadTypeSettings(c.form, c.state);
        QCOMPARE(c.state.BelowCloudQuery, u"left"_s);
    }

    // The shipped sample database (data/reference): Л-39 below-cloud 300 m 153 s, 400 m 174 s,
    // 450 m 185 s; Л-39 grid at base 400: top 2500 480 s, top 3000 603 s; base 500: 458, 582 s.
    // Су-25 below-cloud 500 m 188 s; Су-25 grid at base 500, thickness 1000: 186 s.
    void sampleDatabase_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("smuCase");
        QTest::addColumn<QString>("zakKab");
        QTest::addColumn<QString>("obl");
        QTest::addColumn<QString>("smu");
        // 174 s -> 3 min below, 603 s -> 10 min in clouds, 3600 - 174 - 603 = 2823 s -> 47 above.
        QTest::newRow("Л-39 case 10")
            << QStringList{u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s} << 10
            << QString() << u"0.10"_s << u"0.57"_s;
        // The same below the minimum: 3 + 10 + 47 = 60.
        QTest::newRow("Л-39 case 13")
            << QStringList{u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"txtHpol=5000"_s, u"txtVidKm=4"_s}
            << 13 << QString() << u"0.10"_s << u"1.00"_s;
        // Base 450 and top 2750 both between table keys: across the tops 541.5 s at base 400 and
        // 520 s at base 500, between the bases 530.75 -> 530 s (9 min); below 185 s (3 min),
        // above 3600 - 185 - 530 = 2885 s (48 min): 9 + 48 = 57.
        QTest::newRow("Л-39 interpolated")
            << QStringList{u"txtBal=8"_s, u"txtHn=450"_s, u"txtHv=2750"_s, u"txtHpol=5000"_s} << 10
            << QString() << u"0.09"_s << u"0.57"_s;
        // Hood 300/100 -> key 200 -> 132 s <= 174: under the hood 3600 - 132 - 603 = 2865 s (48).
        QTest::newRow("Л-39 case 9") << QStringList{u"txtBal=8"_s,        u"txtHn=400"_s,
                                                    u"txtHv=3000"_s,      u"txtHpol=5000"_s,
                                                    u"txtShtorkaZ=300"_s, u"txtShtorkaO=100"_s}
                                     << 9 << u"0.48"_s << u"0.10"_s << u"0.10"_s;
        // Night, 1 h 40 min, 8 points with no base or top, visibility 3 km, hood 150/300,
        // altitude 3000: 98 min in clouds, the hood opened after the 2 min below them, so the time
        // above comes out far below 0 and counts as none: 2 + 98 + 0 min, the whole flight.
        QTest::newRow("Л-39 case 11, no base or top")
            << QStringList{u"optNSMU=1"_s,  u"txtTpolChas=1"_s,   u"txtTpolMin=40"_s,   u"txtBal=8"_s,
                           u"txtVidKm=3"_s, u"txtShtorkaZ=150"_s, u"txtShtorkaO=300"_s, u"txtHpol=3000"_s}
            << 11 << u"1.38"_s << u"1.38"_s << u"1.40"_s;
        // Су-25 by the 1000 m thickness: 186 s (3 min) in clouds, 3600 - 188 - 186 = 3226 s (54)
        // above: 57.
        QTest::newRow("Су-25 case 10") << QStringList{u"cboTyp=Су-25"_s, u"txtBal=8"_s, u"txtHn=500"_s,
                                                      u"txtHv=1500"_s, u"txtHpol=5000"_s}
                                       << 10 << QString() << u"0.03"_s << u"0.57"_s;
    }
    void sampleDatabase() {
        QFETCH(QStringList, fields);
        QFETCH(int, smuCase);
        QFETCH(QString, zakKab);
        QFETCH(QString, obl);
        QFETCH(QString, smu);
        QTemporaryDir dir;
        const QString why = test::buildSampleReferenceDatabase(dir.path());
        QVERIFY2(why.isEmpty(), qPrintable(why));
        SqliteReferenceTables database(dir.path());
        Calc c;
        c.enter(fields);
        const auto run = calculateFlight(c.form, c.state, c.dialogs, database, QDate(2030, 1, 1));
        QCOMPARE(run.outcome, CalculationOutcome::Completed);
        QCOMPARE(run.smuCase, smuCase);
        QCOMPARE(c.form.txtZakKab.text, zakKab);
        QCOMPARE(c.form.txtObl.text, obl);
        QCOMPARE(c.form.txtSMU.text, smu);
    }

    // A date typed into the date field by hand is checked like a date given in the dialogue, and a
    // day after today is no flight yet.
    void dateFieldChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date"); // empty: refused
        QTest::newRow("dd.mm.yy") << u"24.09.04"_s << u"24.09.04"_s;
        QTest::newRow("d.m.yyyy") << u"1.9.2004"_s << u"01.09.04"_s;
        QTest::newRow("dd.mm.yyyy") << u"24.09.1999"_s << u"24.09.99"_s;
        QTest::newRow("no such day") << u"31.09.04"_s << QString();
        QTest::newRow("words") << u"вчера"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("today") << u"24.09.2004"_s << u"24.09.04"_s;
        QTest::newRow("tomorrow") << u"25.09.04"_s << QString();
        QTest::newRow("a year on") << u"24.09.2005"_s << QString();
    }
    void dateFieldChecked() {
        QFETCH(QString, typed);
        QFETCH(QString, date);
        Calc c;
        c.enter({u"txtBal=5"_s});
        c.form.txtDate = typed;
        c.today = QDate(2004, 9, 24);
        const auto run = c.press();
        if (date.isEmpty()) {
            QCOMPARE(run.outcome, CalculationOutcome::BadDate);
            QCOMPARE(c.messageTitles(), QStringList{u"Дата полётов"_s});
            QCOMPARE(c.dialogs.messages().at(0).icon, MessageIcon::Exclamation);
            QVERIFY(c.dialogs.messages().at(0).text.contains(u"«Число»"_s));
        } else {
            QCOMPARE(run.outcome, CalculationOutcome::Completed);
            QCOMPARE(c.form.txtDate, date);
            QCOMPARE(c.state.FlightDate, date);
            QCOMPARE(c.state.CaptionMonth, date.mid(3, 2));
        }
    }
};

QTEST_APPLESS_MAIN(TestSmuCalculation)
#include "tst_SmuCalculation.moc"
