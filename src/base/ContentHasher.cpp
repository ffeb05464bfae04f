/*
 * Wraps one streaming XXH3 state, owned from constructor to destructor; how the bytes are split
 * between add() calls does not change the digest.
 */
#include "base/ContentHasher.h"

// The implementation is compiled here, from the vendored header: nothing is linked.
#define XXH_STATIC_LINKING_ONLY
#define XXH_IMPLEMENTATION
#include <xxhash.h>

#include <new>

namespace skyledger {

ContentHasher::ContentHasher() : state_(XXH3_createState()) {
    if (!state_) throw std::bad_alloc();
    XXH3_128bits_reset(state_);
}

ContentHasher::~ContentHasher() {
    XXH3_freeState(state_);
}

void ContentHasher::add(const void* data, std::size_t size) {
    XXH3_128bits_update(state_, data, size);
}

// The state is left as it was, so adding may go on; the canonical form gives the same bytes
// whatever the machine's byte order.
QByteArray ContentHasher::digest() const {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
}

} // namespace skyledger
