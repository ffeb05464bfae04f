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

} // namespace

Status ComparingSink::append(QByteArrayView bytes) {
    const qint64 at = target_.size();
    if (Status written = target_.append(bytes); !written) return written;
    compare(at, bytes);
    constexpr qint64 kReleaseStep = 1 << 20;
    const qint64 compared = std::min<qint64>(at + bytes.size(), old_.size());
    // Mapped pages let go are read from the file again when a field further back is compared.
    if (old_.isMapped() && compared - releasedTo_ >= kReleaseStep &&
        old_.release(old_.view().sliced(releasedTo_, compared - releasedTo_)))
        releasedTo_ = compared;
    return Status::success();
}

Status ComparingSink::writeAt(qint64 offset, QByteArrayView bytes) {
    if (Status written = target_.writeAt(offset, bytes); !written) return written;
    compare(offset, bytes);
    return Status::success();
}

bool ComparingSink::sameAsOld() const {
    return !gaveUp_ && differing_.empty() && target_.size() == old_.size() && !old_.changedWhileRead();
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
    const char* const oldBytes = old_.data();
    const qint64 comparable = std::clamp<qint64>(old_.size() - offset, 0, bytes.size());
    if (comparable > kBlock) old_.prefetch(old_.view().sliced(offset, comparable));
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
