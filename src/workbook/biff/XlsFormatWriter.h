#pragma once

#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/model/Workbook.h"

#include <QHash>
#include <QString>

#include <vector>

namespace skyledger::xls {

// The fonts, number formats and XF numbers of a workbook being written, and their FONT, FORMAT,
// XF and STYLE records.
class FormatTables {
public:
    static constexpr int kStyleSlots = 15; // style XFs before the default cell XF
    static constexpr int kFirstCustomFormat = 164;

    // Collects every font and number format the workbook's formats use.
    explicit FormatTables(const Workbook& book);

    // The FONT index of a font collected (0, the default font, for another).
    quint16 fontIndex(const Font& font) const { return fontIndex_.value(font, 0); }
    // The XF a cell, column or row of format `id` refers to.
    quint16 cellXf(quint16 id) const {
        if (id >= formatCount_) id = 0;
        return quint16(id == 0 ? kStyleSlots : styleCount_ + id);
    }

    void writeFonts(BiffStreamWriter& out) const;
    void writeNumberFormats(BiffStreamWriter& out) const;
    void writeXfs(BiffStreamWriter& out);
    // The STYLE of "Normal" unless the workbook's own STYLE records go back instead.
    static void writeNormalStyle(BiffStreamWriter& out);

private:
    const Font& defaultFont() const;
    void addFont(const Font& font);
    void collectFonts();
    quint16 numberFormatId(const QString& format);
    void collectNumberFormats();
    int styleCount() const { return styleCount_; }
    static quint16 styleXf(int style) { return quint16(style < kStyleSlots ? style : style + 1); }
    QByteArray xfRecord(const CellFormat& f, bool style, quint16 parentXf, quint8 defaultUsed);
    QByteArray styleXfRecord(int style);
    QByteArray cellXfRecord(quint16 id);

    const Workbook& book_;
    // Counted once: every cell written asks for its XF.
    const int formatCount_;
    const int styleCount_;
    std::vector<Font> fonts_;
    QHash<Font, quint16> fontIndex_;
    QHash<QString, quint16> customFormatIds_;
    std::vector<QString> customFormats_;
};

} // namespace skyledger::xls
