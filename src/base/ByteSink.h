#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace skyledger {

// Where a file's bytes go while they are made: appended in order, and a few fields written again
// further back once they are known (a header, offsets). A file is then never held whole in memory.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual Status append(QByteArrayView bytes) = 0;
    // Overwrites bytes already appended: [offset, offset + bytes.size()) lies within size().
    virtual Status writeAt(qint64 offset, QByteArrayView bytes) = 0;
    virtual qint64 size() const = 0;
};

// The bytes kept in memory.
class MemorySink final : public ByteSink {
public:
    Status append(QByteArrayView bytes) override {
        bytes_.append(bytes);
        return Status::success();
    }
    Status writeAt(qint64 offset, QByteArrayView bytes) override {
        Q_ASSERT(offset >= 0 && offset + bytes.size() <= bytes_.size());
        if (!bytes.isEmpty()) std::memcpy(bytes_.data() + offset, bytes.data(), size_t(bytes.size()));
        return Status::success();
    }
    qint64 size() const override { return bytes_.size(); }
    void reserve(qsizetype n) { bytes_.reserve(n); }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

} // namespace skyledger
