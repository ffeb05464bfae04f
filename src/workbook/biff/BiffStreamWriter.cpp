/*
 * Turns strings and record bodies into BIFF records appended to one growing stream, and optionally
 * passes that stream to a drain in pieces. Positions are counted from the stream's start whether
 * or not the bytes have left the buffer, so a caller can reserve a field, write on and patch it
 * later. Patches to bytes already drained wait in a list until finish() writes them back. The
 * shared string table fills its own record bodies, because a string cut between records needs an
 * extra byte that the generic splitting doesn't add.
 */
#include "workbook/biff/BiffStreamWriter.h"

#include "workbook/biff/BiffRecordIds.h"

#include <algorithm>
#include <cstring>

namespace skyledger::xls {

namespace {

// True for empty text too, which therefore gets option byte 0.
bool fitsEightBit(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

void appendCharacters(ByteWriter& out, QStringView text, bool wide) {
    for (QChar c : text) {
        if (wide)
            out.u16(c.unicode());
        else
            out.u8(c.unicode());
    }
}

} // namespace

void appendUnicodeStringBody(ByteWriter& out, const QString& text) {
    const bool wide = !fitsEightBit(text);
    out.u8(wide ? 1 : 0);
    appendCharacters(out, text, wide);
}

// The count is in UTF-16 units, not bytes; with shortCount the text must not exceed 255 of them.
void appendUnicodeString(ByteWriter& out, const QString& text, bool shortCount) {
    if (shortCount)
        out.u8(unsigned(text.size()));
    else
        out.u16(unsigned(text.size()));
    appendUnicodeStringBody(out, text);
}

void BiffStreamWriter::recordWithContinues(quint16 type, QByteArrayView data) {
    // A body longer than a record holds goes on in CONTINUE records.
    qsizetype offset = 0;
    // The body is tested last so that empty data still yields a record header. 20000 bytes become
    // records of 8224, 8224 and 3552.
    do {
        const qsizetype chunk = std::min(MaxRecordData, data.size() - offset);
        char* p = appendRecord(offset == 0 ? type : rec::Continue, chunk);
        if (chunk > 0) std::memcpy(p, data.data() + offset, size_t(chunk));
        offset += chunk;
    } while (offset < data.size());
    drainIfFull();
}

// The body is not split here, so length must stay within MaxRecordData.
qsizetype BiffStreamWriter::placeholder(quint16 type, qsizetype length) {
    std::memset(appendRecord(type, length), 0, size_t(length));
    const qsizetype at = pos() - length;
    drainIfFull();
    return at;
}

void BiffStreamWriter::patch32(qsizetype at, quint32 value) {
    Q_ASSERT(at >= 0 && at + 4 <= pos());
    // Draining happens between records, so a field inside one record is either wholly held or
    // wholly gone.
    if (at >= drained_)
        ByteWriter(bytes_).patch32(at - drained_, value);
    else
        latePatches_.emplace_back(at, value);
}

void BiffStreamWriter::drainHeld() {
    // After a failure nothing more is sent; the stream is still counted, so offsets stay right.
    if (!drainFailed_ && size_ > 0)
        if (Status sent = drain_->append(QByteArrayView(bytes_.constData(), size_)); !sent)
            drainFailed_ = sent.error();
    drained_ += size_;
    size_ = 0;
}

Status BiffStreamWriter::finish() {
    if (!drain_) return Status::success();
    drainHeld();
    // Fields patched one after another (an INDEX record's offsets) go in one write.
    QByteArray run;
    qsizetype runStart = 0;
    const auto writeRun = [&] {
        if (!run.isEmpty() && !drainFailed_)
            if (Status written = drain_->writeAt(drainStart_ + runStart, run); !written)
                drainFailed_ = written.error();
        run.clear();
    };
    for (const auto& [at, value] : latePatches_) {
        // Patches at 100, 104 and 108 merge into one 12-byte write; one at 300 then starts a new
        // run. Runs keep patch order, so a later patch of the same field wins.
        if (run.isEmpty() || at != runStart + run.size()) {
            writeRun();
            runStart = at;
        }
        ByteWriter(run).u32(value);
    }
    writeRun();
    latePatches_.clear();
    if (drainFailed_) return *drainFailed_;
    return Status::success();
}

void BiffStreamWriter::sharedStrings(const QStringList& strings, quint32 totalReferences) {
    QList<BiffString> plain;
    plain.reserve(strings.size());
    for (const QString& text : strings)
        plain.append(BiffString{text, {}});
    sharedStrings(plain, totalReferences);
}

void BiffStreamWriter::sharedStrings(const QList<BiffString>& strings, quint32 totalReferences) {
    // Strings per EXTSST bucket: at least 8, and no more than 128 buckets.
    const qsizetype bucketSize = std::max<qsizetype>(8, (strings.size() + 127) / 128);
    struct BucketEntry {
        quint32 streamOffset;
        quint16 recordOffset;
    };
    QList<BucketEntry> buckets;

    QByteArray body;
    ByteWriter out(body);
    qsizetype recordStart = pos(); // where the header of the record being filled will go
    quint16 recordType = rec::Sst;
    out.u32(totalReferences);
    out.u32(quint32(strings.size()));

    auto flush = [&](quint16 nextType) {
        // The checks below keep body within MaxRecordData, so record() never splits it itself.
        record(recordType, body);
        body.clear();
        recordType = nextType;
        recordStart = pos();
    };

    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString& text = strings[i].text;
        const QList<RichRun>& runs = strings[i].runs;
        const bool wide = !fitsEightBit(text);
        const qsizetype width = wide ? 2 : 1;
        const qsizetype header = runs.isEmpty() ? 3 : 5;
        // The count, the option byte and the first character stay together in one record.
        if (body.size() + header + (text.isEmpty() ? 0 : width) > MaxRecordData) flush(rec::Continue);
        // Taken after any flush, so both offsets point at the string's real place; the 4 is the
        // record header not yet written.
        if (i % bucketSize == 0)
            buckets.append({quint32(recordStart + 4 + body.size()), quint16(4 + body.size())});
        out.u16(unsigned(text.size()));
        out.u8((wide ? 0x01 : 0) | (runs.isEmpty() ? 0 : 0x08));
        if (!runs.isEmpty()) out.u16(unsigned(runs.size()));
        qsizetype done = 0;
        while (done < text.size()) {
            // Rounding down keeps a 16-bit character whole: one spare byte gives room 0 and a new
            // record.
            qsizetype room = (MaxRecordData - body.size()) / width;
            if (room == 0) {
                flush(rec::Continue);
                // Only the width flag is repeated, since the run count has already been written.
                out.u8(wide ? 1 : 0);
                room = (MaxRecordData - body.size()) / width;
            }
            const qsizetype take = std::min(room, text.size() - done);
            appendCharacters(out, QStringView(text).sliced(done, take), wide);
            done += take;
        }
        // Formatting runs go on in the next record without an option byte.
        for (const RichRun& run : runs) {
            if (body.size() + 4 > MaxRecordData) flush(rec::Continue);
            out.u16(run.firstChar);
            out.u16(run.font);
        }
    }
    // Writes the last body; the type passed here is never used.
    flush(rec::Continue);

    QByteArray ext;
    ByteWriter extOut(ext);
    extOut.u16(unsigned(bucketSize));
    for (const BucketEntry& bucket : buckets) {
        extOut.u32(bucket.streamOffset);
        extOut.u16(bucket.recordOffset);
        extOut.u16(0);
    }
    record(rec::ExtSst, ext);
}

} // namespace skyledger::xls
