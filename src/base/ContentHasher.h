#pragma once

#include <QByteArray>

#include <cstddef>

struct XXH3_state_s;

namespace skyledger {

// XXH3 with 128 bits over bytes given a piece at a time: as fast as memory is read, for telling a
// file or a state from one that changed (not from one made to look the same).
class ContentHasher {
public:
    ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    ~ContentHasher();

    void add(const void* data, std::size_t size);
    // The 16 bytes of the hash of everything added so far, most significant first.
    QByteArray digest() const;

private:
    XXH3_state_s* state_;
};

} // namespace skyledger
