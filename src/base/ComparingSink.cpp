#include "base/ComparingSink.h"

#include <algorithm>
#include <cstring>

namespace skyledger {

namespace {

// Past this many separate ranges that differ the files are plainly different (a block pasted in the
// middle shifts everything after it): the comparison stops there.
constexpr size_t kMostDifferingRanges = 1024;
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
    auto it = differing_.upper_bound(offset);
    if (it != differing_.begin()) {
        auto before = std::prev(it);
        if (before->second > offset) {
            const qint64 beforeEnd = before->second;
            before->second = offset;
            if (beforeEnd > end) differing_.emplace(end, beforeEnd);
            if (before->first == before->second) differing_.erase(before);
        }
    }
    for (it = differing_.lower_bound(offset); it != differing_.end() && it->first < end;) {
        if (it->second > end) {
            const qint64 tailEnd = it->second;
            differing_.erase(it);
            differing_.emplace(end, tailEnd);
            break;
        }
        it = differing_.erase(it);
    }

    const char* const newBytes = bytes.data();
    const char* const oldBytes = old_.data();
    const qint64 comparable = std::clamp<qint64>(old_.size() - offset, 0, bytes.size());
    if (comparable > kBlock) old_.prefetch(old_.view().sliced(offset, comparable));
    for (qsizetype block = 0; block < comparable && !gaveUp_; block += kBlock) {
        const qsizetype length = std::min<qsizetype>(kBlock, comparable - block);
        if (std::memcmp(newBytes + block, oldBytes + offset + block, size_t(length)) == 0) continue;
        for (qsizetype i = block; i < block + length;) {
            if (newBytes[i] == oldBytes[offset + i]) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < block + length && newBytes[j] != oldBytes[offset + j])
                ++j;
            markDiffering(offset + i, offset + j);
            i = j;
        }
    }
    // Past the old file's end nothing is the same.
    if (comparable < bytes.size()) markDiffering(offset + comparable, end);
}

void ComparingSink::markDiffering(qint64 begin, qint64 end) {
    if (gaveUp_) return;
    // Joined to a range that ends where this one begins (a run cut by a block's edge).
    auto it = differing_.lower_bound(begin);
    if (it != differing_.begin() && std::prev(it)->second == begin) {
        std::prev(it)->second = end;
    } else {
        differing_.emplace(begin, end);
    }
    if (differing_.size() > kMostDifferingRanges) {
        gaveUp_ = true;
        differing_.clear();
    }
}

} // namespace skyledger
