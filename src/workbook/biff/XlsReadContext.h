#pragma once

#include "base/Result.h"
#include "workbook/biff/BiffBytes.h"
#include "workbook/biff/BiffKnownRecords.h"
#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/BiffRecordStream.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What every layer of the .xls reader shares: how a problem of the file is noted, where it was met,
// and the checks every record passes.
namespace skyledger::xls {

// A problem of a damaged file and where it was met. A strict read stops at the first one; a salvage
// read notes it and goes on with what can still be read.
struct DamageFound {
    QString text;
};

// The problems of the file being read.
class ReadProblems {
public:
    explicit ReadProblems(bool salvage) : salvage_(salvage) {}

    // Notes a problem (`text` names it and its place); a strict read ends here.
    void flaw(const QString& text) {
        if (!salvage_) throw DamageFound{text};
        problems_.append(text);
    }
    const QStringList& problems() const { return problems_; }

private:
    bool salvage_ = false;
    QStringList problems_;
};

Error damaged(const QString& detail);

QString globalsPlace(qsizetype offset);
QString sheetPlace(const QString& sheet, qsizetype offset);
QString recordName(quint16 type);

// What a BOF record says about the file's format.
enum class BofVersion { Biff8, Biff5OrOlder };
BofVersion bofVersion(const BiffRecord& bof);
quint16 bofSubstreamType(const BiffRecord& bof);

// Body lengths of the records whose length the file format fixes (0: not fixed). A table, because
// every record of a sheet is looked up in it.
inline constexpr std::array<quint8, 0x300> kFixedLengths = [] {
    std::array<quint8, 0x300> lengths{};
    lengths[rec::Number] = 14;
    lengths[rec::Rk] = 10;
    lengths[rec::LabelSst] = 10;
    lengths[rec::Blank] = 6;
    lengths[rec::BoolErr] = 8;
    lengths[rec::Row] = 16;
    lengths[rec::Dimensions] = 14;
    lengths[rec::Xf] = 20;
    return lengths;
}();

[[noreturn]] void throwWrongLength(const BiffRecord& r);

// Refuses a record whose length the format fixes at another.
inline void checkFixedLength(const BiffRecord& r) {
    if (r.type < kFixedLengths.size() && kFixedLengths[r.type] != 0 && r.data.size() != kFixedLengths[r.type])
        [[unlikely]]
        throwWrongLength(r);
}

// Notes where the reader lost its place in a sheet's records (out of line: the record loop stays small).
Q_NEVER_INLINE std::nullopt_t lostPlace(ReadProblems& problems, const QString& problem, const QString& sheet,
                                        qsizetype at);

// The next record of a sheet's substream, or nullopt (with the problem noted) when the stream runs out
// or the reader has lost its place.
Q_ALWAYS_INLINE std::optional<BiffRecord> nextSheetRecord(BiffRecordStream& records, const QString& sheet,
                                                          ReadProblems& problems) {
    const qsizetype at = records.pos();
    if (records.atEnd()) [[unlikely]]
        return lostPlace(problems, QStringLiteral("данные листа обрываются без записи EOF"), sheet, at);
    const quint16 type = *records.peekType();
    if (!isKnownRecordType(type)) [[unlikely]]
        return lostPlace(problems, QStringLiteral("запись с неизвестным номером %1").arg(recordName(type)),
                         sheet, at);
    try {
        BiffRecord r = records.next();
        // A record of the later versions' range repeats its own number first (the BOF excepted): one
        // that does not is another record whose number was damaged, and would be passed through
        // unread, taking a cell's value with it.
        if ((type & 0xFF00) == 0x0800 && type != rec::Bof &&
            (r.data.size() < 2 || quint16(quint8(r.data[0]) | (quint8(r.data[1]) << 8)) != type)) [[unlikely]]
            return lostPlace(problems,
                             QStringLiteral("запись %1 не начинается со своего номера").arg(recordName(type)),
                             sheet, at);
        return r;
    } catch (const BiffError& e) {
        return lostPlace(problems, e.detail(), sheet, at);
    }
}

} // namespace skyledger::xls
