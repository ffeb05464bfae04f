#pragma once

#include "base/Result.h"
#include "workbook/biff/BiffRecordStream.h"
#include "workbook/biff/XlsFormatReader.h"
#include "workbook/biff/XlsReadContext.h"
#include "workbook/model/Workbook.h"

#include <optional>
#include <vector>

namespace skyledger::xls {

// A sheet as BOUNDSHEET lists it.
struct SheetEntry {
    quint32 offset = 0;
    quint8 state = 0;
    quint8 type = 0;
    QString name;
};

// What the globals say that takes effect only once the sheets are read.
struct Globals {
    QList<BiffString> sst;
    std::vector<SheetEntry> sheets;
    std::vector<DefinedName> names;
    std::vector<ExternSheetRef> externSheets;
    int activeSheet = 0;
    std::optional<qsizetype> end; // where the globals' EOF ends
};

// Reads the workbook globals substream after its BOF, up to its EOF: the workbook's own settings go
// into `book`, the formatting records to `formats`, the rest into globals().
class GlobalsReader {
public:
    GlobalsReader(Workbook& book, FormatReader& formats, ReadProblems& problems)
        : book_(book), formats_(formats), problems_(problems) {}

    // A record that cannot be where it is (one running past the stream, an unknown record number, a
    // second BOF) means the reader lost its place: the globals end there. An encrypted file is the
    // error.
    std::optional<Error> read(BiffRecordStream& records);
    Globals& globals() { return globals_; }

private:
    std::optional<BiffRecord> nextRecord(BiffRecordStream& records, std::vector<QByteArrayView>& fragments);
    void readRecord(const BiffRecord& r, std::vector<QByteArrayView>& fragments);
    void reach(quint32 p) { place_ = std::max(place_, p); }
    void readSst(std::vector<QByteArrayView>& fragments);
    void readName(const std::vector<QByteArrayView>& fragments);
    void readWindow1(ByteReader& in);
    void readBoundSheet(ByteReader& in);
    void readExternSheet(ByteReader& in);
    void keep(const BiffRecord& r);

    Workbook& book_;
    FormatReader& formats_;
    ReadProblems& problems_;
    Globals globals_;
    quint32 place_ = 0;
};

} // namespace skyledger::xls
