/*
 * Splits a workbook stream into records and decodes the strings inside them, including those
 * spread over CONTINUE records. nextWithContinues gathers a record and its continuations as a list
 * of fragments, and BiffCursor reads that list as one run of bytes. Plain fields simply cross from
 * fragment to fragment, while characters need the extra option byte that starts each continuation.
 * Malformed input ends in a BiffError.
 */
#include "workbook/biff/BiffRecordStream.h"

#include "workbook/biff/BiffRecordIds.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

void throwRecordTooShort(qsizetype needed, qsizetype pos, qsizetype size) {
    throw BiffError(
        u"запись короче, чем нужно: нужно %1 байт с позиции %2, в записи %3"_s.arg(needed).arg(pos).arg(
            size));
}

BiffRecordStream::BiffRecordStream(QByteArrayView stream, qsizetype start) : stream_(stream), pos_(start) {}

void BiffRecordStream::throwHeaderCut() const {
    throw BiffError(u"поток книги кончился посреди заголовка записи (смещение %1)"_s.arg(pos_));
}

// Expects pos_ to be still at the start of the header; the 4 taken off is the header itself, two
// bytes of type and two of length. With a header at 90 in a stream of 100 bytes, 6 remain for the
// body.
void BiffRecordStream::throwLengthTooLong(quint16 type, qsizetype length) const {
    throw BiffError(u"запись 0x%1 по смещению %2 объявляет длину %3 байт, больше остатка потока (%4)"_s
                        .arg(uint(type), 4, 16, QChar(u'0'))
                        .arg(pos_)
                        .arg(length)
                        .arg(stream_.size() - pos_ - 4));
}

// The fragments are views, not copies, so the stream's bytes must outlive them. The first fragment
// is the body of `head`, and the record after the last CONTINUE is left unread.
std::vector<QByteArrayView> BiffRecordStream::nextWithContinues(BiffRecord& head) {
    head = next();
    std::vector<QByteArrayView> fragments{head.data};
    while (peekType() == rec::Continue)
        fragments.push_back(next().data);
    return fragments;
}

BiffCursor::BiffCursor(std::vector<QByteArrayView> fragments) : fragments_(std::move(fragments)) {
    // At least one fragment, even an empty one, keeps fragments_[index_] valid everywhere below.
    if (fragments_.empty()) fragments_.emplace_back();
}

bool BiffCursor::nextFragment() {
    if (index_ + 1 >= fragments_.size()) return false;
    ++index_;
    pos_ = 0;
    return true;
}

// More than a question: it steps over used-up and empty fragments, so after false there is a byte
// to read at pos_.
bool BiffCursor::atEnd() {
    while (pos_ >= fragments_[index_].size())
        if (!nextFragment()) return true;
    return false;
}

quint8 BiffCursor::u8() {
    if (atEnd()) throw BiffError(u"запись кончилась раньше, чем её содержимое"_s);
    return quint8(fragments_[index_][pos_++]);
}

quint16 BiffCursor::u16() {
    // The low byte is read in a statement of its own to fix the order of the two reads. Going byte
    // by byte lets a field begin in one fragment and end in the next.
    const quint16 low = u8();
    return quint16(low | (u8() << 8));
}

quint32 BiffCursor::u32() {
    const quint32 low = u16();
    return low | (quint32(u16()) << 16);
}

void BiffCursor::skip(qsizetype n) {
    while (n > 0) {
        if (atEnd()) throw BiffError(u"запись кончилась раньше, чем её содержимое"_s);
        // Goes no further than the current fragment: skipping 10 bytes with 4 left takes 4 here
        // and 6 from the next one.
        const qsizetype step = std::min(n, fragments_[index_].size() - pos_);
        pos_ += step;
        n -= step;
    }
}

// Reads `count` characters, whose width may change at a fragment border. Ten wide characters with
// 6 bytes left give three here; if the next fragment's option byte is 0, the other seven are read
// from one byte each.
QString BiffCursor::characters(quint32 count, bool wide) {
    QString text;
    // The count comes from the file: grow with what is really there, never reserve what it claims.
    text.reserve(qsizetype(std::min<quint32>(count, 4096)));
    while (count > 0) {
        if (pos_ >= fragments_[index_].size()) {
            // The characters go on in the next CONTINUE, which starts with its own option byte.
            if (!nextFragment()) throw BiffError(u"строка обрывается: не хватает %1 символов"_s.arg(count));
            // An empty fragment has no option byte to read, so the loop moves on to the next one
            // with the width unchanged.
            if (fragments_[index_].isEmpty()) continue;
            wide = (quint8(fragments_[index_][pos_++]) & 0x01) != 0;
            continue;
        }
        const QByteArrayView fragment = fragments_[index_];
        const qsizetype width = wide ? 2 : 1;
        const qsizetype available = (fragment.size() - pos_) / width;
        // A single byte left over cannot be joined with the next fragment, because that one starts
        // with an option byte and not with the other half.
        if (available == 0) throw BiffError(u"символ строки разрезан границей записи"_s);
        const qsizetype take = std::min<qsizetype>(available, count);
        const auto* p = reinterpret_cast<const unsigned char*>(fragment.data()) + pos_;
        if (wide) {
            for (qsizetype i = 0; i < take; ++i)
                text.append(QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8))));
        } else {
            for (qsizetype i = 0; i < take; ++i)
                text.append(QChar(char16_t(p[i])));
        }
        pos_ += take * width;
        count -= quint32(take);
    }
    return text;
}

BiffString BiffCursor::unicodeStringBody(quint32 count) {
    const quint8 options = u8();
    const bool wide = options & 0x01;
    const bool farEast = options & 0x04;
    const bool rich = options & 0x08;
    // The run count stands before the Far East size, and both before the characters, while the
    // data they measure comes after the characters.
    const quint16 runCount = rich ? u16() : 0;
    const quint32 farEastSize = farEast ? u32() : 0;
    BiffString result;
    result.text = characters(count, wide);
    for (quint16 i = 0; i < runCount; ++i) {
        RichRun run;
        run.firstChar = u16();
        run.font = u16();
        result.runs.append(run);
    }
    // The Far East data is not kept, but it must be passed over or the next string would start in
    // the middle of it.
    skip(farEastSize);
    return result;
}

BiffString BiffCursor::unicodeString(bool shortCount) {
    const quint32 count = shortCount ? u8() : u16();
    return unicodeStringBody(count);
}

// Stops at the declared count or at the end of the data, whichever comes first; a string cut off
// in its middle throws. `exact` may be null, and is true only when the count was met and no bytes
// are left over.
QList<BiffString> readSharedStringTable(std::vector<QByteArrayView> fragments, bool* exact) {
    BiffCursor in(std::move(fragments));
    in.u32(); // total references to the strings
    const quint32 declared = in.u32();
    QList<BiffString> strings;
    // The declared count is not yet borne out by data, so it reserves room for 65536 strings at
    // most.
    strings.reserve(qsizetype(std::min<quint32>(declared, 65536)));
    while (quint32(strings.size()) < declared && !in.atEnd())
        strings.append(in.unicodeString());
    if (exact) *exact = quint32(strings.size()) == declared && in.atEnd();
    return strings;
}

// The counterpart of BiffCursor::unicodeString for a string held within one record; formatting
// runs are passed over, not returned.
QString readUnicodeString(ByteReader& in, bool shortCount) {
    const quint32 count = shortCount ? in.u8() : in.u16();
    const quint8 options = in.u8();
    const bool wide = options & 0x01;
    const quint16 runCount = (options & 0x08) ? in.u16() : 0;
    const quint32 farEastSize = (options & 0x04) ? in.u32() : 0;
    // Checks the whole length at once, before the text is allocated: 5 wide characters need 10
    // bytes, and a shorter record throws here.
    const QByteArrayView chars = in.bytes(qsizetype(count) * (wide ? 2 : 1));
    QString text(qsizetype(count), Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(chars.data());
    for (quint32 i = 0; i < count; ++i)
        text[i] = QChar(char16_t(wide ? (p[2 * i] | (p[2 * i + 1] << 8)) : p[i]));
    // Each formatting run takes 4 bytes, a first character and a font; skipping them leaves the
    // reader right after the string.
    in.skip(qsizetype(runCount) * 4);
    in.skip(farEastSize);
    return text;
}

} // namespace skyledger::xls
