// libFuzzer target for the compound file reader: any input must be read or refused without a
// crash, a hang or a runaway allocation; what is read must survive our writer unchanged.
#include "workbook/biff/CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using skyledger::xls::CfbEntry;
using skyledger::xls::CompoundFile;

namespace {

[[noreturn]] void fail(const char* what, const QString& path = {}) {
    std::fprintf(stderr, "%s %s\n", what, qPrintable(path));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = CompoundFile::read(bytes);
    if (!first) return 0;
    const auto second = CompoundFile::read(CompoundFile::write(first->entries(), first->rootClsid()));
    if (!second) fail("our own file does not read back:", second.error().text());
    // Siblings whose names differ only in case become one entry in our file (the last one wins),
    // and a small Workbook stream is padded; anything else that differs is a fault.
    if (second->entries().size() > first->entries().size()) fail("entries were added");
    for (const CfbEntry& e : second->entries()) {
        const CfbEntry* original = nullptr;
        for (const CfbEntry& o : first->entries()) {
            if (o.path.compare(e.path, Qt::CaseInsensitive) == 0) original = &o;
        }
        if (!original) fail("an entry appeared:", e.path);
        if (!e.isStorage && !original->isStorage && !e.data.startsWith(original->data))
            fail("stream data changed:", e.path);
    }
    return 0;
}
