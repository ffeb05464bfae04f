#pragma once

#include "workbook/model/Workbook.h"

namespace skyledger::test {

// A logbook as the program creates it, with a month caption in rows 7-8 and `flights` two-row
// records below it, each written into the block copied from the free one under it, as the
// recording does. Realistic content for benchmarks and for tests that need a big file.
xls::Workbook generatedLogbook(int flights);

// A logbook as years of recording leave it: a month caption ("Январь  1999 г.") above each month's
// flights, three flights a day from 05.01.1999 on, of several kinds, day and night. 10,000 flights
// span 1999 to 2008.
xls::Workbook monthlyLogbook(int flights);

// A field of /proc/self/status in kB ("VmHWM" peak, "VmRSS" current); 0 where there is none.
double processMemoryKb(const char* field);

} // namespace skyledger::test
