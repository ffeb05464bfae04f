#pragma once

#include "workbook/biff/BiffBytes.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace skyledger::xls {

// One record of a workbook stream: its number, its body and where its header starts in the stream.
struct BiffRecord {
    quint16 type = 0;
    QByteArrayView data;
    qsizetype offset = 0;
};

// Walks the records of a workbook stream from a given offset; a record running past the stream's end is
// a BiffError, so a damaged length never makes the reader look outside the stream.
class BiffRecordStream {
public:
    explicit BiffRecordStream(QByteArrayView stream, qsizetype start = 0);

    bool atEnd() const { return pos_ + 4 > stream_.size(); }
    qsizetype pos() const { return pos_; }
    // Both are asked once per record of every file read, so they stay inline; only the errors are not.
    std::optional<quint16> peekType() const {
        if (atEnd()) return std::nullopt;
        return headerField(0);
    }
    BiffRecord next() {
        if (atEnd()) throwHeaderCut();
        BiffRecord record;
        record.offset = pos_;
        record.type = headerField(0);
        const qsizetype length = headerField(2);
        if (pos_ + 4 + length > stream_.size()) throwLengthTooLong(record.type, length);
        record.data = QByteArrayView(stream_.data() + pos_ + 4, length);
        pos_ += 4 + length;
        return record;
    }
    // The record and the CONTINUE records right after it, as the fragments a BiffCursor reads.
    std::vector<QByteArrayView> nextWithContinues(BiffRecord& head);

private:
    quint16 headerField(qsizetype at) const {
        const auto* p = reinterpret_cast<const unsigned char*>(stream_.data()) + pos_ + at;
        return quint16(p[0] | (p[1] << 8));
    }
    [[noreturn]] void throwHeaderCut() const;
    [[noreturn]] void throwLengthTooLong(quint16 type, qsizetype length) const;

    QByteArrayView stream_;
    qsizetype pos_ = 0;
};

// A formatting run of a rich string: from character `firstChar` on, font `font`.
struct RichRun {
    quint16 firstChar = 0;
    quint16 font = 0;
    bool operator==(const RichRun&) const = default;
};

// A string with its formatting runs, as the shared string table and RSTRING hold it.
struct BiffString {
    QString text;
    QList<RichRun> runs;
};

// Reads across a record and its CONTINUE records. Plain fields run on into the next fragment; the
// characters of a string restart at a fragment boundary with a fresh option byte that may switch between
// 8-bit and 16-bit characters.
class BiffCursor {
public:
    explicit BiffCursor(std::vector<QByteArrayView> fragments);
    explicit BiffCursor(QByteArrayView single) : BiffCursor(std::vector<QByteArrayView>{single}) {}

    bool atEnd();
    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qsizetype n);

    // XLUnicodeString: a 16-bit (or with shortCount 8-bit) character count, option byte, runs, ext data.
    BiffString unicodeString(bool shortCount = false);
    // The option byte and characters of a string whose count was read elsewhere (NAME, rich strings).
    BiffString unicodeStringBody(quint32 count);

private:
    bool nextFragment();
    QString characters(quint32 count, bool wide);

    std::vector<QByteArrayView> fragments_;
    size_t index_ = 0;
    qsizetype pos_ = 0;
};

// The strings of an SST record and its CONTINUE records. A table that declares more strings than it
// holds yields the strings that are there; `exact` (when given) tells whether the table held exactly
// the strings it declares and nothing after them.
QList<BiffString> readSharedStringTable(std::vector<QByteArrayView> fragments, bool* exact = nullptr);

// Reads an XLUnicodeString held wholly within one record (LABEL, FORMAT, BOUNDSHEET...).
QString readUnicodeString(ByteReader& in, bool shortCount = false);

} // namespace skyledger::xls
