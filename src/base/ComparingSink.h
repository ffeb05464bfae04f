#pragma once

#include "base/ByteSink.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace skyledger {

// Compares a new file's bytes, as they are made, with `old`, the file they are to replace, at the
// same places, so that a new file that equals the old one byte for byte is known when it is made,
// without reading it back. Fields written again further back count as they end up.
//
// Nothing of the new file goes to `target` while it may still turn out the same: only the few places
// that differ so far are held, and beside the comparison, on another thread, the old file's bytes
// that were compared are copied to `target` (most of a new file is the old one's: a flight is added
// at the end). Once the places held grow past a small budget, or at finish(), the new file is
// plainly another one: the copy is completed, the places held are written over it,
// `afterCopyingOld` is called (from then on the new file no longer depends on the old one's bytes),
// and everything after passes straight on, no longer compared. A new file that is the old one is
// thus never written from this thread, and the copy made beside is the caller's to drop.
//
// The comparison is a shortcut only: when the places that differ grow too many to follow it stops,
// and sameAsOld() says false, as for a file that differs.
class ComparingSink final : public ByteSink {
public:
    // `oldFile`, where it is open (else -1), is the file `old` holds: the system copies from it.
    ComparingSink(ByteSink& target, QByteArray old, std::function<void()> afterCopyingOld = {},
                  int oldFile = -1);
    ComparingSink(const ComparingSink&) = delete;
    ComparingSink& operator=(const ComparingSink&) = delete;
    ~ComparingSink() override;

    Status append(QByteArrayView bytes) override;
    Status writeAt(qint64 offset, QByteArrayView bytes) override;
    qint64 size() const override { return size_; }

    // Whether everything made so far is exactly the old file (which stayed whole while read).
    bool sameAsOld() const;
    // Puts what is still held into `target`, so that it holds the whole new file: for a new file
    // that is not the old one. Nothing further may be written through this sink afterwards.
    Status finish();

private:
    // Takes [offset, offset + bytes.size()) as made now: the ranges that differ there are found anew.
    void compare(qint64 offset, QByteArrayView bytes);
    // Adds [begin, end) at `place` in differing_ (or joins it to the range before), moving `place` on.
    void markDiffering(size_t& place, qint64 begin, qint64 end);
    // Keeps the parts of an appended [offset, offset + bytes.size()) that differ from the old file.
    void holdDiffering(qint64 offset, QByteArrayView bytes);
    // Writes the old file's bytes and the pieces held over them to the target, and passes on from then.
    Status copyOldAndHeld();
    // The copy beside the comparison: the old file's bytes up to what has been compared.
    void copyCompared();
    void allowCopyTo(qint64 end);
    // Stops the copy beside the comparison; its first failure, if any.
    Status stopCopying();

    struct Range {
        qint64 begin;
        qint64 end;
    };
    // Bytes of the new file at `offset`, held while nothing goes to the target.
    struct Piece {
        qint64 offset;
        QByteArray bytes;
        bool appended; // made at the end of the file, not a field written again further back
    };

    ByteSink& target_;
    QByteArray old_;
    std::function<void()> afterCopyingOld_;
    int oldFile_;
    bool holding_;
    qint64 size_ = 0;
    std::vector<Piece> held_; // in the order they were made: a later piece wins where they overlap
    qint64 heldBytes_ = 0;
    std::vector<Range> differing_; // the ranges of the new file unlike the old, in order, disjoint
    bool gaveUp_ = false;

    std::thread copier_;
    std::mutex copying_;
    std::condition_variable copyMore_;
    qint64 copyLimit_ = 0; // under copying_: how far the copier may go
    bool copyStop_ = false;
    qint64 copiedTo_ = 0; // the copier's, until it is joined
    std::optional<Error> copyFailed_;
};

} // namespace skyledger
