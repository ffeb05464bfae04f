#pragma once

#include "base/ByteSink.h"
#include "workbook/biff/BiffBytes.h"
#include "workbook/biff/BiffRecordStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace skyledger::xls {

// The most a BIFF8 record body may hold; longer contents go on in CONTINUE records.
inline constexpr qsizetype MaxRecordData = 8224;

// Appends an XLUnicodeString: 8-bit characters when every one fits, otherwise UTF-16.
void appendUnicodeString(ByteWriter& out, const QString& text, bool shortCount = false);
// Appends only the option byte and the characters (for records that carry the count elsewhere).
void appendUnicodeStringBody(ByteWriter& out, const QString& text);

// Builds a workbook stream record by record, splitting long bodies into CONTINUE records.
// Without a drain the stream is kept whole (bytes(), take()). With one, the finished records go to
// it 256 KB at a time while the stream grows, so a big stream is never held whole, and finish()
// sends the rest.
class BiffStreamWriter {
public:
    explicit BiffStreamWriter(ByteSink* drain = nullptr)
        : drain_(drain), drainStart_(drain ? drain->size() : 0) {}

    // Offsets count from the stream's start, drained bytes included.
    qsizetype pos() const { return drained_ + size_; }
    // The stream so far (the room beyond it is let go); only without a drain.
    const QByteArray& bytes() {
        Q_ASSERT(!drain_);
        bytes_.truncate(size_);
        return bytes_;
    }
    QByteArray take() {
        Q_ASSERT(!drain_);
        bytes_.truncate(size_);
        size_ = 0;
        return std::move(bytes_);
    }
    // Room for a stream of about `n` bytes (with a drain, for what is held between two drainings).
    void reserve(qsizetype n) {
        bytes_.reserve(drain_ ? std::min(n, kDrainStep + 2 * (MaxRecordData + 4)) : n);
    }

    // Written once per cell: a body that fits one record takes the short way, inline.
    void record(quint16 type, QByteArrayView data) {
        if (data.size() > MaxRecordData) [[unlikely]] {
            recordWithContinues(type, data);
            return;
        }
        char* p = appendRecord(type, data.size());
        if (!data.isEmpty()) std::memcpy(p, data.data(), size_t(data.size()));
        drainIfFull();
    }
    // Writes the header of a record whose body is patched in later; returns the body's offset.
    qsizetype placeholder(quint16 type, qsizetype length);
    // A field of a drained part is written into the drain by finish().
    void patch32(qsizetype at, quint32 value);
    // With a drain: sends what is left and the fields patched since they went; the drain's first
    // failure (a full disk) is the result. Without one: nothing to do.
    Status finish();

    // The shared string table (SST with CONTINUE; a string cut at a record boundary carries a fresh
    // option byte in the next record) followed by its EXTSST index.
    void sharedStrings(const QList<BiffString>& strings, quint32 totalReferences);
    void sharedStrings(const QStringList& strings, quint32 totalReferences);

private:
    static constexpr qsizetype kDrainStep = 256 << 10;

    // Called between records: a full step goes to the drain.
    void drainIfFull() {
        if (drain_ && size_ >= kDrainStep) drainHeld();
    }
    void drainHeld();
    void recordWithContinues(quint16 type, QByteArrayView data);

    // Room for `n` more bytes at the end of the stream. The buffer grows in large steps and the
    // stream's length is kept apart: a record is a copy, not a QByteArray::resize of its own. What
    // reserve() set aside is used up before the buffer moves (a move holds the stream twice).
    char* append(qsizetype n) {
        if (size_ + n > bytes_.size())
            bytes_.resize(std::max({size_ + n, bytes_.capacity(), bytes_.size() + bytes_.size() / 2 + 4096}));
        char* p = bytes_.data() + size_;
        size_ += n;
        return p;
    }
    // A record's header (its type and a body of `length` bytes) at the end; returns where the body goes.
    char* appendRecord(quint16 type, qsizetype length) {
        char* p = append(4 + length);
        p[0] = char(type & 0xFF);
        p[1] = char(type >> 8);
        p[2] = char(length & 0xFF);
        p[3] = char(length >> 8);
        return p + 4;
    }

    QByteArray bytes_; // the stream from drained_ up to drained_ + size_; room not yet written beyond it
    qsizetype size_ = 0;

    ByteSink* drain_ = nullptr;
    qint64 drainStart_ = 0;                                  // where the stream begins in the drain
    qsizetype drained_ = 0;                                  // bytes of the stream already sent
    std::vector<std::pair<qsizetype, quint32>> latePatches_; // fields of drained bytes, for finish()
    std::optional<Error> drainFailed_;
};

} // namespace skyledger::xls
