/*
 * Flattens a compound file entry into one record's bytes and rebuilds it; both functions must keep
 * the same field order, since nothing in the bytes names a field.
 */
#include "workbook/biff/XlsOtherStreams.h"

#include "workbook/biff/BiffBytes.h"
#include "workbook/biff/XlsAnchors.h"

namespace skyledger::xls {

RawRecord otherStreamRecord(const CfbEntry& entry) {
    RawRecord record;
    record.anchor = anchor::OtherStream;
    ByteWriter out(record.data);
    out.u16(unsigned(entry.path.size()));
    for (QChar c : entry.path)
        out.u16(c.unicode());
    out.u8(entry.isStorage ? 1 : 0);
    // A CLSID of any length but 16 is dropped and marked by size 0.
    out.u8(unsigned(entry.clsid.size() == 16 ? 16 : 0));
    if (entry.clsid.size() == 16) out.bytes(entry.clsid);
    // Has no stored length, so it must stay last: path "VBA" without a CLSID puts it at byte 2 + 6
    // + 1 + 1 = 10.
    out.bytes(entry.data);
    return record;
}

std::optional<CfbEntry> otherStreamEntry(const RawRecord& record) {
    if (record.anchor != anchor::OtherStream) return std::nullopt;
    try {
        ByteReader in(record.data);
        CfbEntry entry;
        const quint16 length = in.u16();
        for (quint16 i = 0; i < length; ++i)
            entry.path.append(QChar(char16_t(in.u16())));
        entry.isStorage = in.u8() != 0;
        const quint8 clsidSize = in.u8();
        entry.clsid = in.bytes(clsidSize).toByteArray();
        entry.data = in.rest().toByteArray();
        return entry;
    } catch (const BiffError&) {
        // A record cut short inside its fields yields no entry.
        return std::nullopt;
    }
}

} // namespace skyledger::xls
