#include "workbook/biff/XlsWriter.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsFormatWriter.h"
#include "workbook/biff/XlsGlobalsWriter.h"
#include "workbook/biff/XlsOtherStreams.h"
#include "workbook/biff/XlsSheetWriter.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// The cell slots of every sheet, for sizing what the file is made in.
qsizetype cellSlotCount(const Workbook& book) {
    qsizetype cells = 0;
    for (int s = 0; s < book.sheetCount(); ++s)
        for (int r = 0; r < book.sheet(s).rowCount(); ++r)
            cells += qsizetype(book.sheet(s).rowCells(r).size());
    return cells;
}

// The workbook stream: the globals, then each sheet with its BOF's place filled into its BOUNDSHEET.
// With a drain the stream goes to it as it is made (see BiffStreamWriter); its first failure is the
// result.
Status writeWorkbookStream(const Workbook& book, ByteSink* drain) {
    FormatTables formats(book);
    const SharedStrings strings = collectSharedStrings(book, formats);
    BiffStreamWriter out(drain);
    // With room for the compound file around the stream, which is built in the same buffer.
    const qsizetype stream = 16384 + cellSlotCount(book) * 14 + strings.strings.size() * 16;
    out.reserve(stream + stream / 64 + 8192);
    const std::vector<qsizetype> sheetOffsetFields = writeGlobals(book, formats, strings, out);
    for (int i = 0; i < book.sheetCount(); ++i) {
        out.patch32(sheetOffsetFields[size_t(i)], quint32(out.pos()));
        writeSheet(book, i, formats, strings.sheets[size_t(i)], out);
    }
    return out.finish();
}

} // namespace

QByteArray conditionalRuleBody(const ConditionalRule& rule) {
    return body([&](ByteWriter& w) {
        w.u8(unsigned(rule.kind));
        w.u8(unsigned(rule.op));
        w.u16(unsigned(rule.formula1.size()));
        w.u16(unsigned(rule.formula2.size()));
        // Differential formatting with only a font part: every other part is "not changed".
        w.u32(0x843FFFFF);
        w.u16(0x8002);
        w.zeros(64);       // no font name
        w.u32(0xFFFFFFFF); // height unchanged
        w.u32(rule.fontStrike.value_or(false) ? 0x80 : 0);
        w.u16(0xFFFF); // weight unchanged
        w.u16(0xFFFF); // escapement unchanged
        w.u8(0xFF);    // underline unchanged
        w.u8(0);
        w.u8(0);
        w.u8(0);
        w.u32(rule.fontColor ? quint32(*rule.fontColor) : 0xFFFFFFFF);
        w.u32(0);
        w.u32(0x1A | (rule.fontStrike ? 0 : 0x80)); // italic, outline, shadow unchanged
        w.u32(1);                                   // escapement unchanged
        w.u32(1);                                   // underline unchanged
        w.u32(1);                                   // weight unchanged
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.u16(1);
        w.bytes(rule.formula1);
        w.bytes(rule.formula2);
    });
}

Status writeWorkbook(const Workbook& book, ByteSink& sink) {
    QList<CfbEntry> entries;
    QByteArray rootClsid;
    for (const RawRecord& record : book.records) {
        std::optional<CfbEntry> entry = otherStreamEntry(record);
        if (!entry) continue;
        if (entry->path.isEmpty())
            rootClsid = entry->clsid;
        else
            entries.append(*entry);
    }
    return CompoundFile::write(
        sink, u"Workbook"_s, [&book](ByteSink& to) { return writeWorkbookStream(book, &to); },
        std::move(entries), rootClsid);
}

QByteArray writeWorkbook(const Workbook& book) {
    // Room for the whole file at once: grown a piece at a time, it would be moved again and again.
    MemorySink sink;
    sink.reserve(65536 + cellSlotCount(book) * 16);
    // Nothing in memory fails but the memory itself, which throws.
    (void)writeWorkbook(book, sink);
    return sink.take();
}

Status writeWorkbook(const Workbook& book, QIODevice& device) {
    // The file is built whole before the first byte goes to the device, so running out of memory
    // leaves the device untouched.
    QByteArray bytes;
    try {
        bytes = writeWorkbook(book);
    } catch (const std::bad_alloc&) {
        return Error{u"Не хватило памяти, чтобы записать книгу."_s, {}};
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        // A device may take fewer bytes than offered, and the loop then goes on with the rest.
        // Zero counts as a failure like -1, since otherwise a device that takes nothing would keep
        // the loop running for ever.
        if (n <= 0)
            return Error{u"Не удалось записать книгу: запись на диск прервалась (нет места на диске или "
                         u"устройство недоступно)."_s,
                         device.errorString()};
        written += qsizetype(n);
    }
    return Status::success();
}

} // namespace skyledger::xls
