#pragma once

#include "workbook/model/Workbook.h"

namespace skyledger::test {

// A logbook as the program creates it, with a month caption in rows 7-8 and `flights` two-row
// records below it, each written into the block copied from the free one under it, as the
// recording does. Realistic content for benchmarks and for tests that need a big file.
xls::Workbook generatedLogbook(int flights);

// A field of /proc/self/status in kB ("VmHWM" peak, "VmRSS" current); 0 where there is none.
double processMemoryKb(const char* field);

} // namespace skyledger::test
