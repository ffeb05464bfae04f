#pragma once

#include "workbook/biff/CompoundFile.h"
#include "workbook/model/RawRecord.h"

#include <optional>

namespace skyledger::xls {

// A compound file entry other than the workbook stream as a pass-through record of the workbook
// (anchor::OtherStream): path, storage flag, CLSID and bytes. An entry with an empty path carries the
// root storage's CLSID.
RawRecord otherStreamRecord(const CfbEntry& entry);

// The entry a record made by otherStreamRecord stands for; nullopt for any other record.
std::optional<CfbEntry> otherStreamEntry(const RawRecord& record);

} // namespace skyledger::xls
