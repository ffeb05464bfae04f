/*
 * Builds the texts that report damage in a workbook and decodes its BOF records.
 */
#include "workbook/biff/XlsReadContext.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

Error damaged(const QString& detail) {
    return Error{u"Файл книги Excel повреждён и не может быть прочитан."_s, detail};
}

QString globalsPlace(qsizetype offset) {
    return u"общие сведения книги, смещение %1 в потоке книги"_s.arg(offset);
}

QString sheetPlace(const QString& sheet, qsizetype offset) {
    return u"лист «%1», смещение %2 в потоке книги"_s.arg(sheet).arg(offset);
}

QString recordName(quint16 type) {
    return u"0x%1"_s.arg(uint(type), 4, 16, QChar(u'0'));
}

BofVersion bofVersion(const BiffRecord& bof) {
    if (bof.type != rec::Bof) return BofVersion::Biff5OrOlder; // BIFF2-4 use other BOF numbers
    ByteReader in(bof.data);
    // A body too short to hold a version counts as version 0, and so as an old format, instead of
    // failing the read.
    const quint16 version = in.remaining() >= 2 ? in.u16() : 0;
    if (version == 0x0600 && bof.data.size() >= 8) return BofVersion::Biff8;
    return BofVersion::Biff5OrOlder;
}

quint16 bofSubstreamType(const BiffRecord& bof) {
    // Reads the second 16-bit field, so the body needs 4 bytes; a Biff8 answer from bofVersion
    // vouches for 8.
    ByteReader in(bof.data);
    in.u16();
    return in.u16();
}

void throwWrongLength(const BiffRecord& r) {
    // The type indexes the table unchecked; checkFixedLength tests its range before calling.
    throw BiffError(u"запись %1 длиной %2 байт вместо %3"_s.arg(recordName(r.type))
                        .arg(r.data.size())
                        .arg(kFixedLengths[r.type]));
}

std::nullopt_t lostPlace(ReadProblems& problems, const QString& problem, const QString& sheet, qsizetype at) {
    // A strict read leaves here by exception, so only a salvage read gets the nullopt.
    problems.flaw(u"%1 (%2)"_s.arg(problem, sheetPlace(sheet, at)));
    return std::nullopt;
}

} // namespace skyledger::xls
