#include "base/ComparingSink.h"

#include <algorithm>
#include <cstring>

namespace skyledger {

namespace {

// Past this many separate ranges that differ the files are plainly different (a block pasted in the
// middle shifts everything after it): the comparison stops there. A placeholder written over later
// differs in many small pieces: a sheet's row index has a field for each block of 32 rows, 2,048
// for a full sheet.
constexpr size_t kMostDifferingRanges = 1 << 14;
// Bytes are compared a block at a time; only a block that differs is looked at byte by byte.
constexpr qsizetype kBlock = 4096;
// What is held of a new file before it is taken for another one: the fields a writer fills in at
// the end (offsets, a row index) are far less.
constexpr qint64 kMostHeldBytes = 256 << 10;
// Appended places that differ this close are held as one piece (the bytes between are the old ones).
constexpr qint64 kJoinGap = 4096;

} // namespace

ComparingSink::ComparingSink(ByteSink& target, QByteArray old, std::function<void()> afterCopyingOld,
                             int oldFile)
    : target_(target), old_(std::move(old)), afterCopyingOld_(std::move(afterCopyingOld)), oldFile_(oldFile),
      holding_(!old_.isEmpty() && target_.size() == 0) {
    if (holding_) copier_ = std::thread([this] { copyCompared(); });
}

ComparingSink::~ComparingSink() {
    // A copy not asked for any more (the new file is the old one) stops where it is.
    {
        const std::lock_guard lock(copying_);
        copyLimit_ = 0;
    }
    (void)stopCopying();
}

void ComparingSink::copyCompared() {
    constexpr qint64 kStep = 1 << 20;
    std::unique_lock lock(copying_);
    for (;;) {
        copyMore_.wait(lock, [&] { return copyStop_ || copyLimit_ - copiedTo_ >= kStep; });
        const qint64 limit = copyLimit_;
        if (copiedTo_ >= limit && copyStop_) return;
        lock.unlock();
        const qint64 n = std::min(kStep, limit - copiedTo_);
        const Status written =
            target_.appendFileRange(oldFile_, copiedTo_, QByteArrayView(old_).sliced(copiedTo_, n));
        lock.lock();
        if (!written) {
            copyFailed_ = written.error();
            return;
        }
        copiedTo_ += n;
    }
}

void ComparingSink::allowCopyTo(qint64 end) {
    {
        const std::lock_guard lock(copying_);
        copyLimit_ = std::max(copyLimit_, end);
    }
    copyMore_.notify_one();
}

Status ComparingSink::stopCopying() {
    if (!copier_.joinable()) return copyFailed_ ? Status(*copyFailed_) : Status::success();
    {
        const std::lock_guard lock(copying_);
        copyStop_ = true;
    }
    copyMore_.notify_one();
    copier_.join();
    return copyFailed_ ? Status(*copyFailed_) : Status::success();
}

Status ComparingSink::append(QByteArrayView bytes) {
    const qint64 at = size_;
    if (!holding_)
        if (Status written = target_.append(bytes); !written) return written;
    size_ += bytes.size();
    compare(at, bytes);
    if (holding_) {
        holdDiffering(at, bytes);
        if (gaveUp_ || heldBytes_ > kMostHeldBytes) {
            if (Status copied = copyOldAndHeld(); !copied) return copied;
        } else {
            allowCopyTo(std::min<qint64>(size_, old_.size()));
        }
    }
    return Status::success();
}

Status ComparingSink::writeAt(qint64 offset, QByteArrayView bytes) {
    Q_ASSERT(offset >= 0 && offset + bytes.size() <= size_);
    compare(offset, bytes);
    if (!holding_) return target_.writeAt(offset, bytes);
    // A field written again is held whether it differs or not: it may put right a place held before.
    held_.push_back({offset, bytes.toByteArray(), false});
    heldBytes_ += bytes.size();
    if (gaveUp_ || heldBytes_ > kMostHeldBytes) return copyOldAndHeld();
    return Status::success();
}

bool ComparingSink::sameAsOld() const {
    return !gaveUp_ && differing_.empty() && size_ == old_.size();
}

Status ComparingSink::finish() {
    return holding_ ? copyOldAndHeld() : Status::success();
}

void ComparingSink::holdDiffering(qint64 offset, QByteArrayView bytes) {
    if (gaveUp_) {
        // The comparison stopped on the way through these bytes: what differs is no longer known.
        held_.push_back({offset, bytes.toByteArray(), true});
        heldBytes_ += bytes.size();
        return;
    }
    const qint64 end = offset + bytes.size();
    // The ranges found in these bytes are the last ones (appended bytes are the file's end); the
    // first of them may have been joined to a range before.
    auto first = differing_.end();
    while (first != differing_.begin() && std::prev(first)->end > offset)
        --first;
    for (auto r = first; r != differing_.end(); ++r) {
        const qint64 begin = std::max(r->begin, offset);
        const qint64 stop = std::min(r->end, end);
        // Places that differ close to each other (a run of records moved by a few bytes) are held as
        // one piece with the bytes between them, so that they go to the target in one write.
        Piece* last = held_.empty() || !held_.back().appended ? nullptr : &held_.back();
        const qint64 lastEnd = last ? last->offset + last->bytes.size() : 0;
        // (The bytes between come from these bytes, or before them from the old file, which they
        // were found to equal.)
        const bool gapInOld = lastEnd >= offset || offset <= old_.size();
        if (last && begin >= lastEnd && begin - lastEnd <= kJoinGap && gapInOld) {
            if (lastEnd < offset) last->bytes.append(QByteArrayView(old_).sliced(lastEnd, offset - lastEnd));
            const qint64 from = std::max(lastEnd, offset);
            last->bytes.append(bytes.sliced(from - offset, stop - from));
            heldBytes_ += stop - lastEnd;
            continue;
        }
        held_.push_back({begin, bytes.sliced(begin - offset, stop - begin).toByteArray(), true});
        heldBytes_ += stop - begin;
    }
}

Status ComparingSink::copyOldAndHeld() {
    holding_ = false;
    constexpr qint64 kStep = 1 << 20;
    const qint64 common = std::min<qint64>(size_, old_.size());
    // The copier goes on to everything compared, then stops.
    allowCopyTo(common);
    if (Status copied = stopCopying(); !copied) return copied;
    // Past the old file's end everything differs, so every byte of it is held.
    const QByteArray zeros(int(std::min(kStep, std::max<qint64>(size_ - common, 0))), '\0');
    for (qint64 at = common; at < size_; at += kStep)
        if (Status written = target_.append(QByteArrayView(zeros).first(std::min(kStep, size_ - at)));
            !written)
            return written;
    for (const Piece& piece : held_)
        if (Status written = target_.writeAt(piece.offset, piece.bytes); !written) return written;
    held_.clear();
    held_.shrink_to_fit();
    heldBytes_ = 0;
    // The new file is another one: comparing the rest would only hold the old file's pages and a
    // list of places that differ. (A file that still ends up the same is one its caller can tell
    // by its hash.)
    gaveUp_ = true;
    differing_.clear();
    differing_.shrink_to_fit();
    old_ = QByteArray();
    if (afterCopyingOld_) afterCopyingOld_();
    return Status::success();
}

void ComparingSink::compare(qint64 offset, QByteArrayView bytes) {
    if (gaveUp_ || bytes.isEmpty()) return;
    const qint64 end = offset + bytes.size();
    // What was found of this range before no longer holds: cut it out, keeping the parts around it.
    // Ranges are appended in order as the file grows; a field written again further back cuts a few.
    auto first = std::partition_point(differing_.begin(), differing_.end(),
                                      [offset](const Range& r) { return r.end <= offset; });
    auto last =
        std::partition_point(first, differing_.end(), [end](const Range& r) { return r.begin < end; });
    std::vector<Range> kept;
    if (first != last && first->begin < offset) kept.push_back({first->begin, offset});
    if (first != last && std::prev(last)->end > end) kept.push_back({end, std::prev(last)->end});
    auto at = differing_.erase(first, last);
    at = differing_.insert(at, kept.begin(), kept.end());
    // New ranges go between the parts kept.
    size_t place = size_t(at - differing_.begin()) + (!kept.empty() && kept.front().end == offset ? 1 : 0);

    const char* const newBytes = bytes.data();
    const char* const oldBytes = old_.constData();
    const qint64 comparable = std::clamp<qint64>(old_.size() - offset, 0, bytes.size());
    for (qsizetype block = 0; block < comparable && !gaveUp_; block += kBlock) {
        const qsizetype length = std::min<qsizetype>(kBlock, comparable - block);
        if (std::memcmp(newBytes + block, oldBytes + offset + block, size_t(length)) == 0) continue;
        for (qsizetype i = block; i < block + length && !gaveUp_;) {
            if (newBytes[i] == oldBytes[offset + i]) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < block + length && newBytes[j] != oldBytes[offset + j])
                ++j;
            markDiffering(place, offset + i, offset + j);
            i = j;
        }
    }
    // Past the old file's end nothing is the same.
    if (comparable < bytes.size()) markDiffering(place, offset + comparable, end);
}

void ComparingSink::markDiffering(size_t& place, qint64 begin, qint64 end) {
    if (gaveUp_) return;
    // Joined to a range that ends where this one begins (a run cut by a block's edge).
    if (place > 0 && differing_[place - 1].end == begin) {
        differing_[place - 1].end = end;
        return;
    }
    differing_.insert(differing_.begin() + std::ptrdiff_t(place), Range{begin, end});
    ++place;
    if (differing_.size() > kMostDifferingRanges) {
        gaveUp_ = true;
        differing_.clear();
        differing_.shrink_to_fit();
    }
}

} // namespace skyledger
