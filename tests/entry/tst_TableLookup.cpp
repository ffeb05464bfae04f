/*
 * Checks the interpolation of stored times by one key and by two keys, and the two functions that
 * carry such lookups into a SharedState. Small tables go straight to oneKeyLookup and
 * twoKeyLookup; lookupCloudTimes and lookupHoodTime find theirs by view name in a
 * MemoryReferenceTables, with names and heights set in the state first and the times read back
 * from it. Rows of a _data slot feed the slot of the same name, one run for each row. Failures are
 * compared by number: 5 for a bad key or table, 6 for a value beyond 16 bits, 3078 for an absent
 * view.
 */
#include "entry/TableLookup.h"
#include "reference/MemoryReferenceTables.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

// Lets whole tables be columns of test data, stored by addColumn and taken out by QFETCH. The
// macro specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(skyledger::TableRecords)

namespace {

// The view name also decides the wording of an error: the message names the aircraft, so checks
// for Л-39 texts must pass an L39 name.
const QString belowL39 = u"Z_Time_Pod_L39"_s;
const QString gridL39 = u"Z_Time_Obl_L39"_s;
const QString gridSu27 = u"Z_Time_Obl_Su27"_s;

// The small grid of the worked example: corner 0, bases 200 and 400, keys 1000 and 2000.
TableRecords exampleGrid() {
    // The first record is the header: its first number is the corner, the rest are column keys. In
    // the records after it the first number is the base, so base 200 with key 2000 holds 500.
    return {{0, 1000, 2000}, {200, 300, 500}, {400, 400, 800}};
}

// Runs a lookup that must fail and returns its error.
template <typename F> VbError errorOf(F&& call) {
    // A failure may come as a failed result or as a thrown VbError; both end up as one VbError.
    // The call runs inside the try, so an Int16::from within the lambda is covered too.
    try {
        const auto result = call();
        if (!result.ok()) return VbError{result.error().number, result.error().message};
    } catch (const VbError& e) {
        return e;
    }
    // Number 0 means that nothing failed; a test expecting 5, 6 or 3078 then stops with a plain
    // mismatch.
    return {0, u"no error"_s};
}

} // namespace

class TestTableLookup : public QObject {
    Q_OBJECT
private slots:
    // A key between two records is answered from the straight line between them: for 300, 120 +
    // (300 - 200) * (200 - 120) / 200 = 160. Interpolated times lose their fraction, while a
    // stored time found exactly is rounded.
    void oneKey_data() {
        QTest::addColumn<TableRecords>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        const TableRecords t = {{200, 120}, {400, 200}, {600, 300}};
        QTest::newRow("exact key") << t << 400 << 200;
        QTest::newRow("bottom key") << t << 200 << 120;
        QTest::newRow("top key") << t << 600 << 300;
        QTest::newRow("between 200 and 400") << t << 300 << 160;
        QTest::newRow("between 400 and 600") << t << 450 << 225;
        QTest::newRow("250.5 truncated") << TableRecords{{200, 120}, {400, 200}, {600, 301}} << 500 << 250;
        // Halves go to the even number: 100.5 down to 100, 101.5 up to 102. Rounding halves
        // upwards would give 101 in the first of the two rows.
        QTest::newRow("stored 100.5 rounds to 100") << TableRecords{{200, 100.5}, {400, 300}} << 200 << 100;
        QTest::newRow("stored 101.5 rounds to 102") << TableRecords{{200, 101.5}, {400, 300}} << 200 << 102;
        QTest::newRow("stored key 399.6 matches 400")
            << TableRecords{{200, 120}, {399.6, 210}, {600, 300}} << 400 << 210;
        // The neighbours of 300 are picked by key, not by position: 200 and 400 stand second and
        // third here.
        QTest::newRow("unordered records") << TableRecords{{600, 300}, {200, 120}, {400, 200}} << 300 << 160;
        QTest::newRow("duplicate key: last wins")
            << TableRecords{{200, 120}, {400, 200}, {400, 260}, {600, 300}} << 400 << 260;
        // The last record of a duplicated key holds 0: the new record sits right after it and
        // inherits its 0, so the earlier 200 never comes back.
        QTest::newRow("duplicate key, last holds 0")
            << TableRecords{{200, 120}, {400, 200}, {400, 0}, {600, 300}} << 400 << 0;
        QTest::newRow("time 0 stored inside") << TableRecords{{200, 120}, {400, 0}, {600, 300}} << 400 << 0;
        QTest::newRow("time 0 stored at the top") << TableRecords{{200, 120}, {600, 0}} << 600 << 0;
        QTest::newRow("key 0 at the bottom") << TableRecords{{0, 0}, {1000, 600}} << 0 << 0;
        // The line gives 0.6 for key 1 and 1.2 for key 2. Key 1 tells truncation from rounding,
        // which would return 1 instead of 0.
        QTest::newRow("just above key 0") << TableRecords{{0, 0}, {1000, 600}} << 1 << 0;
        QTest::newRow("interpolated 0.6 s truncates") << TableRecords{{0, 0}, {1000, 600}} << 2 << 1;
        QTest::newRow("single record") << TableRecords{{500, 240}} << 500 << 240;
        QTest::newRow("extra fields ignored") << TableRecords{{200, 120, 9}, {400, 200, 9}} << 300 << 160;
    }
    void oneKey() {
        QFETCH(TableRecords, table);
        QFETCH(int, key);
        QFETCH(int, expected);
        QCOMPARE(oneKeyLookup(table, Int16::from(key), belowL39).value(), expected);
    }

    void oneKeyOutside_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("below the bottom key") << 199;
        QTest::newRow("above the top key") << 601;
        QTest::newRow("far below") << -32768;
    }
    // Keys outside the table are refused with error 5, not extrapolated. The records stand out of
    // order, so the range 200 to 600 in the text has to come from the smallest and largest key,
    // not from the first and last record.
    void oneKeyOutside() {
        QFETCH(int, key);
        const TableRecords t = {{400, 200}, {200, 120}, {600, 300}};
        const VbError e = errorOf([&] { return oneKeyLookup(t, Int16::from(key), belowL39); });
        QCOMPARE(e.number, 5);
        QVERIFY2(e.description.contains(u"таблицы времени под облаками Л-39"_s), qPrintable(e.description));
        QVERIFY(e.description.contains(u"Л-39"_s));
        QVERIFY(e.description.contains(QString::number(key)));
        QVERIFY(e.description.contains(u"от 200 до 600 м"_s));
    }

    void oneKeyBadTables() {
        // An empty table has no range, and a record with a single field has no time; both give
        // error 5.
        QCOMPARE(errorOf([] { return oneKeyLookup({}, Int16(0), belowL39); }).number, 5);
        QCOMPARE(errorOf([] { return oneKeyLookup({{200}}, Int16(200), belowL39); }).number, 5);
        // A stored time beyond 16 bits is the overflow of the integer it is returned as.
        QCOMPARE(errorOf([] {
                     return oneKeyLookup({{200, 40000}, {400, 1}}, Int16(200), belowL39);
                 }).number,
                 6);
        // An interpolated time beyond 16 bits overflows too.
        QCOMPARE(errorOf([] { return oneKeyLookup({{0, 0}, {2, 65540}}, Int16(1), belowL39); }).number, 6);
    }

    void twoKey_data() {
        QTest::addColumn<TableRecords>("grid");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("columnKey");
        QTest::addColumn<int>("expected");
        const TableRecords g = exampleGrid();
        // At key 1500, base 200 gives 400 and base 400 gives 600; base 300 lies halfway between
        // them, hence 500.
        QTest::newRow("bilinear middle") << g << 300 << 1500 << 500;
        QTest::newRow("exact cell") << g << 400 << 1000 << 400;
        QTest::newRow("exact corner cell") << g << 200 << 1000 << 300;
        QTest::newRow("exact far cell") << g << 400 << 2000 << 800;
        QTest::newRow("exact base, between keys") << g << 200 << 1500 << 400;
        QTest::newRow("exact key, between bases") << g << 300 << 2000 << 650;
        // Halfway between 300 and 401 is 350.5, and the fraction is dropped.
        QTest::newRow("interpolated 350.5 truncated")
            << TableRecords{{0, 1000, 2000}, {200, 300, 500}, {400, 401, 800}} << 300 << 1000 << 350;
        // The header lists 2000 before 1000, so each time has to be paired with the key at its own
        // position before the columns are put in order.
        QTest::newRow("columns and records in any order")
            << TableRecords{{0, 2000, 1000}, {400, 800, 400}, {200, 500, 300}} << 300 << 1500 << 500;
        QTest::newRow("stored 100.5 found exactly")
            << TableRecords{{0, 1000, 2000}, {200, 100.5, 500}, {400, 400, 800}} << 200 << 1000 << 100;
        QTest::newRow("stored 101.5 found exactly")
            << TableRecords{{0, 1000, 2000}, {200, 101.5, 500}, {400, 400, 800}} << 200 << 1000 << 102;
        QTest::newRow("duplicate base: last wins")
            << TableRecords{{0, 1000, 2000}, {200, 300, 500}, {200, 310, 510}, {400, 400, 800}} << 200 << 1000
            << 310;
        QTest::newRow("duplicate column key: last wins")
            << TableRecords{{0, 1000, 1000, 2000}, {200, 300, 320, 500}, {400, 400, 420, 800}} << 200 << 1000
            << 320;
        // A 0 found exactly sends the lookup to the interpolation, whose new record lies right
        // after the one holding 0 and so gives 0 again.
        QTest::newRow("stored 0 found exactly")
            << TableRecords{{0, 1000, 2000}, {200, 0, 500}, {400, 400, 800}} << 200 << 1000 << 0;
        // Corner -1 keeps the header apart from a real base 0. Halfway between 60 and 120 is 90.
        QTest::newRow("base 0 inside a grid from 0")
            << TableRecords{{-1, 1000, 2000}, {0, 60, 120}, {400, 400, 800}} << 0 << 1500 << 90;
    }
    void twoKey() {
        QFETCH(TableRecords, grid);
        QFETCH(int, base);
        QFETCH(int, columnKey);
        QFETCH(int, expected);
        QCOMPARE(twoKeyLookup(grid, Int16::from(base), Int16::from(columnKey), gridL39).value(), expected);
    }

    void twoKeyOutside_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("columnKey");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("names");
        QTest::newRow("base below") << 199 << 1500 << gridL39 << u"Нижняя граница облаков 199 м"_s;
        QTest::newRow("base above") << 401 << 1500 << gridL39 << u"от 200 до 400 м"_s;
        // The corner of the grid is 0 as well, but it belongs to the header. Base 0 must therefore
        // count as outside 200 to 400 and not match the header record; the row with key 0 checks
        // the same for the columns.
        QTest::newRow("base at the corner") << 0 << 1500 << gridL39 << u"Нижняя граница облаков 0 м"_s;
        QTest::newRow("top below") << 300 << 999 << gridL39 << u"Верхняя граница облаков 999 м"_s;
        QTest::newRow("top above") << 300 << 2001 << gridL39 << u"от 1000 до 2000 м"_s;
        QTest::newRow("key at the corner") << 300 << 0 << gridL39 << u"Верхняя граница облаков 0 м"_s;
        // For a Су-27 view the column key is reported as a cloud thickness, for Л-39 as the upper
        // cloud edge.
        QTest::newRow("thickness above, Су-27") << 300 << 12000 << gridSu27 << u"Толщина облаков 12000 м"_s;
    }
    void twoKeyOutside() {
        QFETCH(int, base);
        QFETCH(int, columnKey);
        QFETCH(QString, view);
        QFETCH(QString, names);
        const VbError e = errorOf(
            [&] { return twoKeyLookup(exampleGrid(), Int16::from(base), Int16::from(columnKey), view); });
        QCOMPARE(e.number, 5);
        QVERIFY2(e.description.contains(names), qPrintable(e.description));
        QVERIFY(e.description.contains(u"таблицы времени в облаках "_s));
        QVERIFY(e.description.contains(view == gridL39 ? u"Л-39"_s : u"Су-27"_s));
    }

    void twoKeyBadGrids_data() {
        QTest::addColumn<TableRecords>("grid");
        QTest::newRow("header only") << TableRecords{{0, 1000, 2000}};
        QTest::newRow("no column keys") << TableRecords{{0}, {200}};
        QTest::newRow("ragged record") << TableRecords{{0, 1000, 2000}, {200, 300}};
        // The corner has to be smaller than the column keys; here it equals the first of them.
        QTest::newRow("corner not below the keys") << TableRecords{{1000, 1000, 2000}, {200, 300, 500}};
        // Read as a header, the first record gives corner 200, and the base 0 that follows lies
        // below it.
        QTest::newRow("header not first") << TableRecords{{200, 300, 500}, {0, 1000, 2000}, {400, 400, 800}};
    }
    void twoKeyBadGrids() {
        QFETCH(TableRecords, grid);
        // Base 300 and key 1500 fit the well-formed example grid, so the refusal comes from the
        // shape of the grid and not from the keys.
        const VbError e = errorOf([&] { return twoKeyLookup(grid, Int16(300), Int16(1500), gridL39); });
        QCOMPARE(e.number, 5);
        QVERIFY2(e.description.contains(u"Таблица времени в облаках Л-39 составлена неверно"_s),
                 qPrintable(e.description));
    }

    void cloudTimes_data() {
        QTest::addColumn<int>("maxAltitude");
        QTest::addColumn<int>("cloudTop");
        QTest::addColumn<int>("belowClouds");
        QTest::addColumn<int>("inClouds");
        // Above the top: the grid at base 300 and key 1500. Staying in the clouds: the rest of
        // the flight time after the time below them.
        QTest::newRow("climbs above the clouds") << 3000 << 1500 << 160 << 500;
        // A highest altitude equal to the cloud top does not count as above it, so the remainder
        // 3440 is taken and not the 500 of the grid.
        QTest::newRow("stays in the clouds") << 1500 << 1500 << 160 << 3600 - 160;
        QTest::newRow("empty cloud top") << 5000 << 12000 << 160 << 3600 - 160;
    }
    void cloudTimes() {
        QFETCH(int, maxAltitude);
        QFETCH(int, cloudTop);
        QFETCH(int, belowClouds);
        QFETCH(int, inClouds);
        MemoryReferenceTables tables(
            {{belowL39, {{200, 120}, {400, 200}, {600, 300}}}, {gridL39, exampleGrid()}});
        SharedState s;
        s.BelowCloudQuery = belowL39;
        s.InCloudQuery = gridL39;
        s.CloudBase = 300;
        // The grid is entered with CloudKey, which is separate from CloudTop; CloudTop is what
        // MaxAltitude is compared with.
        s.CloudKey = 1500;
        s.CloudTop = Int16::from(cloudTop);
        s.MaxAltitude = Int16::from(maxAltitude);
        s.FlightTime = 3600;
        QVERIFY(lookupCloudTimes(s, tables).ok());
        QCOMPARE(s.TimeBelowClouds.value(), belowClouds);
        QCOMPARE(s.TimeInClouds.value(), inClouds);
        // One reading for each table, the grid included even when its time is not used.
        QCOMPARE(tables.recordsCalls(), 2);
    }

    void cloudTimesErrors() {
        SharedState s;
        s.BelowCloudQuery = belowL39;
        s.InCloudQuery = gridL39;
        s.CloudBase = 300;
        s.CloudTop = 1500;
        s.MaxAltitude = 1000; // stays in the clouds: the grid is still required
        s.FlightTime = 3600;
        MemoryReferenceTables noGrid({{belowL39, {{200, 120}, {400, 200}}}});
        VbError e = errorOf([&] { return lookupCloudTimes(s, noGrid); });
        QCOMPARE(e.number, 3078);
        QVERIFY(e.description.contains(u"«Z_Time_Obl_L39»"_s));

        // With both views absent the error names the table for below the clouds, so that one is
        // asked for first.
        MemoryReferenceTables empty;
        e = errorOf([&] { return lookupCloudTimes(s, empty); });
        QCOMPARE(e.number, 3078);
        QVERIFY(e.description.contains(u"«Z_Time_Pod_L39»"_s));

        // The flight time minus the time below the clouds leaves 16 bits.
        MemoryReferenceTables tables({{belowL39, {{200, 120}, {400, 200}}}, {gridL39, exampleGrid()}});
        // Base 300 gives 160 s below the clouds, and -32768 - 160 = -32928 is under the 16-bit
        // minimum.
        s.FlightTime = -32768;
        QCOMPARE(errorOf([&] { return lookupCloudTimes(s, tables); }).number, 6);
    }

    void hoodTime_data() {
        QTest::addColumn<int>("closeHeight");
        QTest::addColumn<int>("openHeight");
        QTest::addColumn<int>("outsideHood");
        // The table's time equals its height, so the result shows the key that was used.
        QTest::newRow("300 and 500: key 400") << 300 << 500 << 400;
        // The middle of the two heights is rounded half to even before the lookup: 150.5 becomes
        // 150 and 151.5 becomes 152.
        QTest::newRow("sum 301: key 150") << 100 << 201 << 150;
        QTest::newRow("sum 303: key 152") << 100 << 203 << 152;
    }
    void hoodTime() {
        QFETCH(int, closeHeight);
        QFETCH(int, openHeight);
        QFETCH(int, outsideHood);
        MemoryReferenceTables tables({{belowL39, {{0, 0}, {3000, 3000}}}});
        SharedState s;
        s.BelowCloudQuery = belowL39;
        // The hood lookup must leave CloudBase as it found it. 777 differs from the keys of the
        // rows, so an overwrite would show.
        s.CloudBase = 777;
        s.HoodCloseHeight = Int16::from(closeHeight);
        s.HoodOpenHeight = Int16::from(openHeight);
        QVERIFY(lookupHoodTime(s, tables).ok());
        QCOMPARE(s.TimeOutsideHood.value(), outsideHood);
        QCOMPARE(s.CloudBase.value(), 777);
    }

    void hoodTimeOverflow() {
        MemoryReferenceTables tables({{belowL39, {{0, 0}, {3000, 3000}}}});
        SharedState s;
        s.BelowCloudQuery = belowL39;
        // The sum 40000 passes 32767 before it is halved, so the error is 6 although the middle,
        // 20000, would fit into 16 bits.
        s.HoodCloseHeight = 20000;
        s.HoodOpenHeight = 20000;
        QCOMPARE(errorOf([&] { return lookupHoodTime(s, tables); }).number, 6);
    }
};

// No widgets are used, so a QCoreApplication is enough and no display is needed. A Q_OBJECT class
// inside a .cpp file needs its moc output included at the end.
QTEST_GUILESS_MAIN(TestTableLookup)
#include "tst_TableLookup.moc"
