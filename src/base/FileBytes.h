#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>
#include <utility>

namespace skyledger {

// The bytes of a file as read, shared by copies without being copied. A big file is mapped into
// memory where the system allows it: its pages are the system's file cache itself, so they are
// neither zeroed for the process nor copied into it first. Another program that shortens a mapped
// file while it is being read does not kill the process: the pages the file lost read as zeros
// from then on, and changedWhileRead() says so, so that nothing read from them is trusted.
class FileBytes {
public:
    FileBytes() = default;
    // Bytes held in memory (a file read piece by piece, a test's bytes). Implicit, so that bytes in
    // memory go wherever a file's bytes do.
    FileBytes(QByteArray bytes);
    FileBytes(const FileBytes&) = default;
    FileBytes& operator=(const FileBytes&) = default;
    // Moved-from bytes are empty (not a view of bytes they no longer hold).
    FileBytes(FileBytes&& other) noexcept
        : held_(std::move(other.held_)), mapping_(std::move(other.mapping_)),
          data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    FileBytes& operator=(FileBytes&& other) noexcept {
        held_ = std::move(other.held_);
        mapping_ = std::move(other.mapping_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // How a mapping's pages come in: all at once (one call instead of a fault for each group of
    // them, for bytes read whole), or as they are touched (for bytes let go behind the reading).
    enum class Pages { AllAtOnce, AsTouched };
    // The whole of the open regular file `fd` mapped read-only, or nullopt when it cannot be mapped
    // (the caller reads it instead). `fd` may be closed afterwards: the mapping keeps a handle of its
    // own (see duplicateFileHandle).
    static std::optional<FileBytes> map(int fd, Pages pages = Pages::AllAtOnce);

    const char* data() const { return data_; }
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    QByteArrayView view() const { return {data_, size_}; }
    // The bytes in memory of their own.
    QByteArray toByteArray() const;
    bool isMapped() const { return mapping_ != nullptr; }
    // A new handle of the mapped file, for the caller to read it without touching the mapping and
    // to close (it shares its position with the mapping's own, which nothing reads); -1 for bytes in
    // memory.
    int duplicateFileHandle() const;

    // Maps the pages of `part` in one step ahead of reading them, where bytes mapped as touched
    // would otherwise take a fault for each group of pages (nothing for bytes in memory).
    void prefetch(QByteArrayView part) const;

    // Whether the file lost pages while mapped (another program shortened it): what was read from
    // them was zeros.
    bool changedWhileRead() const;

    // Lets go of the memory of the whole pages inside `part` once its reader is done with them, so
    // that a big file is not held twice, as bytes and as what was read from them. Only while this
    // is the one holder of the bytes: otherwise nothing happens and the result is false, so that
    // the caller can ask again later. Afterwards mapped bytes are read from the file again when
    // touched (the file as it is then), and bytes in memory read as zeros: they must not be read
    // again. A part outside the bytes is no concern of this one (true).
    bool release(QByteArrayView part);

private:
    struct Mapping;

    // Whether `part` is some of these bytes.
    bool holds(QByteArrayView part) const {
        return !part.isEmpty() && part.data() >= data_ && part.data() + part.size() <= data_ + size_;
    }

    QByteArray held_;                  // bytes in memory, or
    std::shared_ptr<Mapping> mapping_; // the file's mapping
    const char* data_ = nullptr;
    qsizetype size_ = 0;
};

} // namespace skyledger
