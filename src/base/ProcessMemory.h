#pragma once

#include <cstddef>

namespace skyledger {

// Sets the heap up for a short-lived process that reads a big workbook, first thing in main():
// the heap grows once by `room` bytes instead of a page at a time, big blocks are taken from it
// too instead of each from a mapping of its own, and the room is backed by 2 MB pages where the
// system allows it. A first touch of every 4 KB page of the model and of the file's bytes is a
// trap into the kernel, and on a virtual machine those traps took a third of a command's time.
// Nothing changes where the C library is not glibc, where the heap cannot grow (a sanitizer's
// allocator, strict memory limits) or where the system has no large pages.
void prepareHeapForBigFiles(std::size_t room = std::size_t(64) << 20);

// Hands the memory the program has freed back to the system. The C library keeps freed memory for
// reuse and returns only what lies at the end of its heap, so after reading a big file the pages of
// its bytes and of the reader's scratch stay with the process while a save asks for as many anew.
// A heap set up by prepareHeapForBigFiles gets its room back afterwards.
void returnFreedMemory();

} // namespace skyledger
