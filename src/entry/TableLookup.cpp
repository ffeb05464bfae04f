#include "entry/TableLookup.h"

#include "reference/ReferenceErrors.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Keys are compared as the 16-bit integers the stored numbers round to.
bool sameKey(double stored, Int16 key) {
    return roundHalfEven(stored) == static_cast<double>(key.value());
}

// An interpolated value becomes whole seconds by dropping its fraction.
Int16 truncatedTime(double v) {
    if (!std::isfinite(v)) throw vb::overflowError();
    return Int16::from(static_cast<long long>(std::trunc(std::clamp(v, -1e9, 1e9))));
}

// The straight line through (k0, t0) and (k1, t1) at k. Equal neighbouring keys would divide by
// zero; a table that passed the range checks never gets here with them, but a hand-made one might.
Result<double> interpolate(double k, double k0, double t0, double k1, double t1, const QString& tableName) {
    if (k1 == k0)
        return Error{u"Деление на ноль при интерполяции в таблице "_s + referenceTableSubject(tableName),
                     {},
                     vb::InvalidProcedureCall};
    return (k - k0) / (k1 - k0) * (t1 - t0) + t0;
}

QString rangeText(int low, int high) {
    return u"от "_s + QString::number(low) + u" до "_s + QString::number(high) + u" м"_s;
}

Error outsideError(const QString& what, int key, const QString& tableName, const QString& covers) {
    return Error{what + u" "_s + QString::number(key) + u" м вне таблицы "_s +
                     referenceTableSubject(tableName) + u": "_s + covers,
                 {},
                 vb::InvalidProcedureCall};
}

Error malformedError(const QString& tableName, const QString& why) {
    return Error{u"Таблица "_s + referenceTableSubject(tableName) + u" составлена неверно: "_s + why,
                 {},
                 vb::InvalidProcedureCall};
}

// The smallest and largest rounded value of a set of stored keys.
std::pair<int, int> roundedRange(const std::vector<double>& keys) {
    const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
    return {static_cast<int>(roundHalfEven(*lo)), static_cast<int>(roundHalfEven(*hi))};
}

} // namespace

Result<Int16> oneKeyLookup(const TableRecords& table, Int16 key, const QString& tableName) {
    std::vector<double> keys;
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table[i].size() < 2)
            return malformedError(tableName, u"в записи "_s + QString::number(i + 1) + u" нет времени"_s);
        keys.push_back(table[i][0]);
    }
    if (keys.empty()) return malformedError(tableName, u"в таблице нет записей"_s);
    const auto [low, high] = roundedRange(keys);
    // A height above the top key or below the bottom one is a flight the table was not made for:
    // it is refused with the range the table covers rather than given a time of 0.
    if (key < low || key > high)
        return outsideError(u"Высота"_s, key, tableName, u"в таблице высоты "_s + rangeText(low, high));

    std::optional<Int16> found;
    for (const auto& record : table)
        if (sameKey(record[0], key)) found = Int16::fromReal(record[1]);
    if (found && *found != 0) return *found;

    // Put the key among the records in key order (after records of an equal key) and give it
    // the time on the line between its neighbours.
    struct Row {
        double key;
        std::optional<double> time; // nullopt: the new record, computed from its neighbours
    };
    std::vector<Row> rows;
    rows.reserve(table.size() + 1);
    for (const auto& record : table)
        rows.push_back({record[0], record[1]});
    rows.push_back({static_cast<double>(key.value()), std::nullopt});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    const auto n = static_cast<qsizetype>(table.size());
    const auto at = static_cast<qsizetype>(
        std::find_if(rows.begin(), rows.end(), [](const Row& r) { return !r.time; }) - rows.begin());
    if (at == 0)
        return outsideError(u"Высота"_s, key, tableName, u"в таблице высоты "_s + rangeText(low, high));

    // The last record of the sorted table is not examined again: a new record that ends up there
    // needs no time.
    std::optional<Int16> result;
    for (qsizetype i = 0; i < n; ++i) {
        if (!sameKey(rows[i].key, key)) continue;
        double time = 0;
        if (rows[i].time) {
            time = *rows[i].time;
        } else {
            const auto line = interpolate(key, rows[i - 1].key, *rows[i - 1].time, rows[i + 1].key,
                                          *rows[i + 1].time, tableName);
            if (!line) return line.error();
            time = line.value();
        }
        result = truncatedTime(time);
    }
    return result.value_or(Int16(0));
}

Result<Int16> twoKeyLookup(const TableRecords& grid, Int16 cloudBase, Int16 columnKey,
                           const QString& tableName) {
    const auto n = grid.size();
    if (n < 2) return malformedError(tableName, u"нужны строка заголовка и хотя бы одна строка высот"_s);
    const auto f = grid[0].size();
    if (f < 2) return malformedError(tableName, u"в заголовке нет ключей столбцов"_s);
    for (qsizetype r = 1; r < n; ++r)
        if (grid[r].size() != f)
            return malformedError(tableName, u"в записи "_s + QString::number(r + 1) + u" полей "_s +
                                                 QString::number(grid[r].size()) + u", а в заголовке "_s +
                                                 QString::number(f));
    const double corner = grid[0][0];
    std::vector<double> columnKeys(grid[0].begin() + 1, grid[0].end());
    std::vector<double> bases;
    for (qsizetype r = 1; r < n; ++r)
        bases.push_back(grid[r][0]);
    const auto [keyLow, keyHigh] = roundedRange(columnKeys);
    const auto [baseLow, baseHigh] = roundedRange(bases);
    // The corner takes part in both sorts and must stay in the corner.
    if (roundHalfEven(corner) >= keyLow || roundHalfEven(corner) >= baseLow)
        return malformedError(tableName, u"угловое значение "_s + QString::number(corner) +
                                             u" не меньше всех ключей столбцов и высот"_s);

    const bool byTop = aircraftTypeOfViewName(tableName) == u"Л-39"_s;
    const QString columnWhat = byTop ? u"Верхняя граница облаков"_s : u"Толщина облаков"_s;
    // The corner is not a key: a key equal to it lies below every real key and is refused too.
    if (columnKey < keyLow || columnKey > keyHigh)
        return outsideError(columnWhat, columnKey, tableName,
                            (byTop ? u"в таблице верхние границы "_s : u"в таблице толщины "_s) +
                                rangeText(keyLow, keyHigh));
    if (cloudBase < baseLow || cloudBase > baseHigh)
        return outsideError(u"Нижняя граница облаков"_s, cloudBase, tableName,
                            u"в таблице нижние границы "_s + rangeText(baseLow, baseHigh));

    // Column search over the header, the corner included; the last equal field wins.
    TableRecords rows = grid;
    auto findColumn = [&](qsizetype fields) {
        std::optional<qsizetype> c;
        for (qsizetype j = 0; j < fields; ++j)
            if (sameKey(rows[0][j], columnKey)) c = j;
        return c;
    };
    std::optional<qsizetype> column = findColumn(f);
    if (!column) {
        // A new column for the key, sorted in among the others (stably, so after equal headers),
        // each record's value on the line between its left and right neighbours.
        std::vector<qsizetype> order(static_cast<size_t>(f + 1));
        std::iota(order.begin(), order.end(), 0);
        auto header = [&](qsizetype j) {
            return j == f ? static_cast<double>(columnKey.value()) : rows[0][j];
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return header(a) < header(b); });
        const auto pos = static_cast<qsizetype>(std::find(order.begin(), order.end(), f) - order.begin());
        if (pos == 0 || pos == f) // unreachable after the range checks; refused should it ever happen
            return outsideError(columnWhat, columnKey, tableName, rangeText(keyLow, keyHigh));
        TableRecords sorted(n);
        for (qsizetype r = 0; r < n; ++r) {
            sorted[r].reserve(f + 1);
            for (qsizetype j : order) {
                if (j != f)
                    sorted[r].append(rows[r][j]);
                else if (r == 0)
                    sorted[r].append(columnKey.value());
                else
                    sorted[r].append(0); // filled below, once both neighbours are in place
            }
        }
        const double hl = sorted[0][pos - 1];
        const double hr = sorted[0][pos + 1];
        for (qsizetype r = 1; r < n; ++r) {
            const auto line =
                interpolate(columnKey, hl, sorted[r][pos - 1], hr, sorted[r][pos + 1], tableName);
            if (!line) return line.error();
            sorted[r][pos] = line.value();
        }
        rows = std::move(sorted);
        column = findColumn(f);
        if (!column) return outsideError(columnWhat, columnKey, tableName, rangeText(keyLow, keyHigh));
    }
    const qsizetype c = *column;

    // Row search over every record, the header included; the last equal base wins.
    std::optional<Int16> found;
    for (qsizetype r = 0; r < n; ++r)
        if (sameKey(rows[r][0], cloudBase)) found = Int16::fromReal(rows[r][c]);
    if (found && *found != 0) return *found;

    // A new record for the base, sorted in among the records (the header takes part), its value
    // in column c on the line between the records directly before and after it. A record past
    // the last one reads as empty.
    struct Rec {
        double base;
        double value;
        bool isNew;
    };
    std::vector<Rec> recs;
    recs.reserve(static_cast<size_t>(n + 1));
    for (qsizetype r = 0; r < n; ++r)
        recs.push_back({rows[r][0], rows[r][c], false});
    recs.push_back({static_cast<double>(cloudBase.value()), 0, true});
    std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return a.base < b.base; });
    const auto at = static_cast<qsizetype>(
        std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.isNew; }) - recs.begin());
    if (at == 0) // unreachable after the range checks
        return outsideError(u"Нижняя граница облаков"_s, cloudBase, tableName, rangeText(baseLow, baseHigh));
    const Rec before = recs[at - 1];
    const Rec after = at + 1 < static_cast<qsizetype>(recs.size()) ? recs[at + 1] : Rec{0, 0, false};
    const auto line = interpolate(cloudBase, before.base, before.value, after.base, after.value, tableName);
    if (!line) return line.error();
    recs[at].value = line.value();

    std::optional<Int16> result;
    for (qsizetype r = 1; r < static_cast<qsizetype>(recs.size()); ++r)
        if (sameKey(recs[r].base, cloudBase)) result = truncatedTime(recs[r].value);
    return result.value_or(Int16(0));
}

Status lookupCloudTimes(SharedState& state, ReferenceTables& tables) {
    const auto below = tables.records(state.BelowCloudQuery);
    if (!below) return below.error();
    const auto timeBelow = oneKeyLookup(below.value(), state.CloudBase, state.BelowCloudQuery);
    if (!timeBelow) return timeBelow.error();
    state.TimeBelowClouds = timeBelow.value();
    // The grid is read also when the flight stays in the clouds, so a missing one is always noticed.
    const auto grid = tables.records(state.InCloudQuery);
    if (!grid) return grid.error();
    if (state.MaxAltitude > state.CloudTop) {
        const auto timeIn = twoKeyLookup(grid.value(), state.CloudBase, state.CloudKey, state.InCloudQuery);
        if (!timeIn) return timeIn.error();
        state.TimeInClouds = timeIn.value();
    } else {
        state.TimeInClouds = state.FlightTime - state.TimeBelowClouds;
    }
    return {};
}

Status lookupHoodTime(SharedState& state, ReferenceTables& tables) {
    const Int16 sum = state.HoodOpenHeight + state.HoodCloseHeight;
    const Int16 key = Int16::fromReal(sum.value() / 2.0);
    const auto below = tables.records(state.BelowCloudQuery);
    if (!below) return below.error();
    const auto timeOutside = oneKeyLookup(below.value(), key, state.BelowCloudQuery);
    if (!timeOutside) return timeOutside.error();
    state.TimeOutsideHood = timeOutside.value();
    return {};
}

} // namespace skyledger
