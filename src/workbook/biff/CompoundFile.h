#pragma once

#include "base/ByteSink.h"
#include "base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace skyledger::xls {

// One storage or stream below the root of a compound file.
struct CfbEntry {
    // Names of the storages down to this entry joined by '/': "Workbook", "\x05SummaryInformation",
    // "_VBA_PROJECT_CUR/VBA/dir".
    QString path;
    bool isStorage = false;
    // The stream's bytes; always empty for a storage.
    QByteArray data;
    // 16 bytes, or empty when the entry carries none (all zero).
    QByteArray clsid;
};

// A stream the reader had to leave out because its own sectors are damaged.
struct CfbSkippedStream {
    QString path;
    QString detail;
};

// The OLE2 compound file (structured storage) that holds the streams of an Excel 97–2003 workbook.
class CompoundFile {
public:
    // Parses a whole file (shared, not copied); a file that is not a compound file, a truncated one
    // and a damaged one are refused with different Russian messages (technical detail in
    // Error::detail).
    static Result<CompoundFile> read(QByteArray bytes);

    // Every storage and stream below the root, parents before children, siblings in name order.
    // The workbook stream ("Workbook" or "Book") is not copied when its sectors follow each other
    // in the file, as a big workbook's do: its bytes are the file's own, valid while this
    // CompoundFile lives (copy them with QByteArray(data.constData(), data.size()) to keep them).
    const QList<CfbEntry>& entries() const { return entries_; }

    // Streams other than the workbook whose own chain is damaged (a property set with a garbage
    // size, say): left out of entries() so the workbook still opens. A damaged "Workbook"/"Book"
    // stream, damaged structures or a truncated file make read() fail instead.
    const QList<CfbSkippedStream>& skippedStreams() const { return skipped_; }

    // The bytes of the stream at `path` (storages joined by '/'); names match case-insensitively.
    // An uncopied workbook stream stays the file's own here too (see entries()).
    std::optional<QByteArray> stream(const QString& path) const;

    // The root storage's CLSID: 16 bytes, or empty when it is all zero.
    QByteArray rootClsid() const { return rootClsid_; }

    // A version 3 compound file (512-byte sectors) holding `entries`, in memory. Storages missing
    // from the list but named in a path are created; an entry's parents may come in any order. A
    // top-level "Workbook" stream under 4096 bytes is padded with zero bytes to 4096, as Excel pads
    // its own, so that it never lives in the mini stream (a reader of the stream stops at its last
    // EOF record). Names are cut to the format's 31 characters; of two entries whose paths differ
    // only in case, the later one is kept.
    static QByteArray write(QList<CfbEntry> entries, const QByteArray& rootClsid = {});

    // The same file written to `sink` from its current end, with one more stream, `leadingPath`,
    // whose bytes `writeLeading` appends to the sink as they are made, so that a big workbook is
    // never held whole: the stream takes the first sectors, everything else follows it and the
    // header is written last. The sink's first failure is the result.
    static Status write(ByteSink& sink, const QString& leadingPath,
                        const std::function<Status(ByteSink&)>& writeLeading, QList<CfbEntry> entries,
                        const QByteArray& rootClsid = {});

private:
    CompoundFile() = default;

    QByteArray file_; // the file's bytes, which an uncopied workbook stream points into
    QList<CfbEntry> entries_;
    QByteArray rootClsid_;
    QList<CfbSkippedStream> skipped_;
};

} // namespace skyledger::xls
