#pragma once

#include "workbook/biff/BiffBytes.h"
#include "workbook/model/Workbook.h"

#include <QHash>
#include <QString>

#include <vector>

namespace skyledger::xls {

// The fields of one XF record as stored.
struct XfRecord {
    quint16 font = 0;
    quint16 format = 0;
    quint16 typeProtection = 0;
    quint8 alignment = 0x20;
    quint8 rotation = 0;
    quint8 indent = 0;
    quint8 used = 0;
    quint32 border1 = 0;
    quint32 border2 = 0;
    quint16 colors = 0;

    bool isStyle() const { return typeProtection & 0x0004; }
    quint16 parent() const { return typeProtection >> 4; }
};

// The formatting records of a workbook's globals (FONT, FORMAT, XF, STYLE, PALETTE) as read, made
// into the workbook's styles and format table once the globals end; then what a cell's XF number
// stands for.
class FormatReader {
public:
    void readFont(ByteReader& in);
    void readFormat(ByteReader& in);
    void readXf(ByteReader& in);
    // A STYLE record kept in the workbook's records at `at`: it names its style XF by number.
    void noteStyleRecord(qsizetype at) { styleRecords_.push_back(at); }
    static void readPalette(ByteReader& in, Workbook& book);

    // Style XFs become the workbook's styles and cell XFs entries of the format table; the default
    // cell XF (number 15) becomes the table's default.
    void build(Workbook& book);

    // The font of FONT number `index` (the first font for a number that is not there).
    const Font& fontAt(quint16 index) const;
    // Whether XF number `xf` exists, and the format id it was given.
    bool knows(quint16 xf) const { return xf < xfFormat_.size(); }
    quint16 knownFormatOf(quint16 xf) const { return xfFormat_[xf]; }
    // The format id of XF number `xf`; a number beyond the table is a BiffError naming it.
    quint16 formatOf(quint16 xf) const {
        if (xf >= xfFormat_.size()) [[unlikely]]
            throwUnknownXf(xf);
        return xfFormat_[xf];
    }

private:
    [[noreturn]] void throwUnknownXf(quint16 xf) const;
    QString numberFormatText(quint16 id) const;
    CellFormat toFormat(const XfRecord& xf) const;
    CellFormat cellFormat(size_t i) const;
    size_t defaultCellXf() const;
    void renumberStyleRecords(Workbook& book) const;

    std::vector<Font> fonts_;
    QHash<quint16, QString> numberFormats_;
    std::vector<XfRecord> xfs_;
    std::vector<int> xfStyle_;
    std::vector<quint16> xfFormat_;
    std::vector<qsizetype> styleRecords_;
};

} // namespace skyledger::xls
