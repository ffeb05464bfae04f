#pragma once

#include "workbook/biff/BiffRecordStream.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsFormatReader.h"
#include "workbook/biff/XlsReadContext.h"
#include "workbook/model/Workbook.h"

#include <map>
#include <optional>
#include <vector>

namespace skyledger::xls {

// A shared formula (SHRFMLA) waiting for the cells that use it.
struct SharedFormula {
    CellRange range;
    QByteArray tokens;
    QByteArray record; // the SHRFMLA body, kept when the formulas cannot be expanded
    int firstRow = 0;
    int firstCol = 0;
    bool expandable = true;
};

// Reads one worksheet substream after its BOF into `sheet`: the record loop and the cells, checked
// against what the sheet declared (XlsSheetReader.cpp, one file, as every record passes through
// it), the formulas (XlsFormulaReader.cpp), and the row blocks, INDEX, DIMENSIONS, columns, rows,
// window, panes, merged areas and conditional formats (XlsSheetLayoutReader.cpp). Every record it
// does not interpret is kept at its place.
class SheetReader {
public:
    SheetReader(Workbook& book, Worksheet& sheet, const FormatReader& formats, const QList<BiffString>& sst,
                ReadProblems& problems)
        : book_(book), sheet_(sheet), formats_(formats), sst_(sst), problems_(problems) {}

    // Returns where the sheet's records end, or nullopt when they could not be read to the end.
    std::optional<qsizetype> read(BiffRecordStream& records);

private:
    // --- the record loop and the cells (XlsSheetReader.cpp) ---
    std::optional<qsizetype> readRecords(BiffRecordStream& records);
    void handle(const BiffRecord& r, BiffRecordStream& records);
    void reach(quint32 p) { place_ = std::max(place_, p); }
    void keep(const BiffRecord& r, quint32 where);
    bool keepEmbeddedSubstream(const BiffRecord& bof, BiffRecordStream& records);
    void checkCell(int row, int firstCol, int lastCol);
    void readNumber(ByteReader& in);
    void readRk(ByteReader& in);
    void readMulRk(const BiffRecord& r);
    void readLabelSst(ByteReader& in);
    void readLabel(const BiffRecord& r);
    void readBoolErr(ByteReader& in);
    void readBlank(ByteReader& in);
    void readMulBlank(const BiffRecord& r);
    void checkRun(const BiffRecord& r, int row, int col, qsizetype count, int entrySize);
    template <typename SetValue> void placeCell(int row, int col, quint16 xf, SetValue&& setValue);
    void setNumber(int row, int col, quint16 xf, double value, bool checked = true);
    void setText(int row, int col, quint16 xf, const BiffString& text);
    void placeTextId(int row, int col, quint16 xf, quint32 id);
    void setSharedText(int row, int col, quint16 xf, quint32 index);

    // --- formulas (XlsFormulaReader.cpp) ---
    void readFormula(const BiffRecord& r, BiffRecordStream& records);
    bool readFormulaFollowers(BiffRecordStream& records, Formula& formula, quint32 here, bool stringFollows);
    void expandShared(Formula& formula, int row, int col);
    void readSharedFormula(const BiffRecord& r, quint32 here);

    // --- row blocks, columns, rows, window and the sheet's areas (XlsSheetLayoutReader.cpp) ---
    void readRowBlockStart(const BiffRecord& r);
    void readDbCell(const BiffRecord& r);
    void checkBlockRows() const;
    void readIndex(ByteReader& in);
    void readDimensions(ByteReader& in);
    void finish(qsizetype eofOffset);
    void readDefaultRowHeight(ByteReader& in);
    void readDefColWidth(ByteReader& in);
    void readStandardWidth(ByteReader& in);
    void readColInfo(ByteReader& in);
    void readRow(ByteReader& in);
    void readMergedCells(const BiffRecord& r, BiffRecordStream& records);
    void reserveMerges(const BiffRecord& first, BiffRecordStream records);
    void readMerges(ByteReader& in, qsizetype offset);
    void indexMerges();
    void readWindow2(ByteReader& in);
    void readScl(ByteReader& in);
    void readPane(ByteReader& in);
    void readSelection(ByteReader& in);
    void readCondFmt(ByteReader& in);
    void readCf(QByteArrayView data);

    // DIMENSIONS as stored (the last row and column one past the end; Gnumeric's not).
    struct Dimensions {
        int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    };
    struct RowSpan {
        int firstRow = 0, lastRow = 0;
    };

    Workbook& book_;
    Worksheet& sheet_;
    const FormatReader& formats_;
    const QList<BiffString>& sst_;
    ReadProblems& problems_;
    quint32 place_ = anchor::sheet::AfterBof;
    std::optional<Dimensions> dims_;
    std::optional<RowSpan> index_;
    std::optional<int> indexBlocks_;
    int dbCells_ = 0;
    bool usesRows_ = false;
    bool inBlock_ = false;
    qsizetype blockStart_ = 0;
    std::vector<int> blockRows_;
    int previousBlockEnd_ = -1;
    std::optional<std::pair<int, int>> lastCell_;
    std::map<std::pair<int, int>, SharedFormula> shared_;
    // The merged areas are staged in the sheet's index as read and indexed at the sheet's end;
    // each MERGEDCELLS record is remembered by the count staged before it and its offset.
    size_t stagedMerges_ = 0;
    std::vector<std::pair<size_t, qsizetype>> mergeRecords_;
    bool inConditionalFormat_ = false;
    static constexpr quint32 kNotInterned = UINT32_MAX;
    std::vector<quint32> sstTextIds_; // shared string number -> the sheet's text id, once interned
};

} // namespace skyledger::xls
