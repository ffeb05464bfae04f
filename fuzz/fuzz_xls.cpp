// libFuzzer target for the .xls reader: any input must be read or refused without a crash, a hang or
// a runaway allocation, every cell read must format, and what is read must be written and read back. An input
// that is not a compound file is taken as the workbook stream itself, so that mutations reach the BIFF
// records.
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"
#include "workbook/format/NumberFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace skyledger::xls;

namespace {

// Every cell shown under its number format, as the viewer would: whatever a number and a format
// hold, showing them must be defined.
void formatEveryCell(const Workbook& book) {
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& sheet = book.sheet(i);
        for (int r = 0; r < sheet.rowCount(); ++r) {
            const auto& cells = sheet.rowCells(r);
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                if (cells[static_cast<size_t>(c)].exists())
                    (void)formatValue(sheet.value(r, c), sheet.format(r, c).numberFormat, book.date1904());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
        CfbEntry stream;
        stream.path = QStringLiteral("Workbook");
        stream.data = QByteArray(bytes.constData(), bytes.size());
        bytes = CompoundFile::write({stream});
    }
    const auto first = readWorkbook(bytes);
    if (!first.ok()) return 0;
    formatEveryCell(first.value());
    const QByteArray written = writeWorkbook(first.value());
    const auto second = readWorkbook(written);
    if (!second.ok()) {
        std::fprintf(stderr, "our own file does not read back: %s\n", qPrintable(second.error().text()));
        std::abort();
    }
    if (second->sheetCount() != first->sheetCount()) {
        std::fprintf(stderr, "sheets lost\n");
        std::abort();
    }
    return 0;
}
