#pragma once

namespace skyledger {

// Hands the memory the program has freed back to the system. The C library keeps freed memory for
// reuse and returns only what lies at the end of its heap, so after reading a big file the pages of
// its bytes and of the reader's scratch stay with the process while a save asks for as many anew.
void returnFreedMemory();

} // namespace skyledger
