#pragma once

#include <QtGlobal>

// The fixed numbers of the OLE2 compound file format, shared by its reader and its writer.
namespace skyledger::xls::cfb {

// Special sector numbers in the FAT, the DIFAT and the directory.
inline constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
inline constexpr quint32 kDifatSector = 0xFFFFFFFC;
inline constexpr quint32 kFatSector = 0xFFFFFFFD;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFE;
inline constexpr quint32 kFreeSector = 0xFFFFFFFF;
inline constexpr quint32 kNoStream = 0xFFFFFFFF;

inline constexpr char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
inline constexpr int kHeaderSize = 512;
inline constexpr int kHeaderDifatEntries = 109;
inline constexpr int kMiniSectorSize = 64;
inline constexpr quint32 kMiniStreamCutoff = 4096;
inline constexpr int kDirEntrySize = 128;
inline constexpr int kMaxNameUnits = 31; // plus the terminating zero in a 64-byte field

enum class EntryType : quint8 { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };
enum class Color : quint8 { Red = 0, Black = 1 };

} // namespace skyledger::xls::cfb
