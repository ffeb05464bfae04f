// libFuzzer target for the .xls reader: any input must be read or refused without a crash, a hang or
// a runaway allocation, and what is read must be written and read back. An input that is not a
// compound file is taken as the workbook stream itself, so that mutations reach the BIFF records.
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace skyledger::xls;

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
