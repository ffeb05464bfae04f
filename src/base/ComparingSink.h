#pragma once

#include "base/ByteSink.h"
#include "base/FileBytes.h"

#include <vector>

namespace skyledger {

// Passes a new file's bytes on to `target` and compares them, as they go, with `old`, the file they
// are to replace, at the same places: a new file that equals the old one byte for byte is then
// known when it is written, without reading it back. Fields written again further back count as
// they end up. The comparison is a shortcut only: when the places that differ grow too many to
// follow it stops, and sameAsOld() says false, as for a file that differs. The old file's memory is
// let go behind the comparison, so that a big file is not held whole.
class ComparingSink final : public ByteSink {
public:
    ComparingSink(ByteSink& target, FileBytes old) : target_(target), old_(std::move(old)) {}

    Status append(QByteArrayView bytes) override;
    Status writeAt(qint64 offset, QByteArrayView bytes) override;
    qint64 size() const override { return target_.size(); }

    // Whether everything passed on so far makes exactly the old file (which stayed whole while read).
    bool sameAsOld() const;

private:
    // Takes [offset, offset + bytes.size()) as written now: the ranges that differ there are found anew.
    void compare(qint64 offset, QByteArrayView bytes);
    // Adds [begin, end) at `place` in differing_ (or joins it to the range before), moving `place` on.
    void markDiffering(size_t& place, qint64 begin, qint64 end);

    struct Range {
        qint64 begin;
        qint64 end;
    };

    ByteSink& target_;
    FileBytes old_;
    std::vector<Range> differing_; // the ranges of the new file unlike the old, in order, disjoint
    bool gaveUp_ = false;
    qint64 releasedTo_ = 0; // the old file's pages before this are let go (a field written again
                            // further back reads them anew)
};

} // namespace skyledger
