#pragma once

#include "workbook/model/CellAddress.h"
#include "workbook/model/CellFormat.h"
#include "workbook/model/RawRecord.h"
#include "workbook/model/WorkbookTables.h"
#include "workbook/model/Worksheet.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace skyledger::xls {

// Codes of built-in defined names (NAME record with the built-in flag).
namespace builtin_name {
inline constexpr quint8 ConsolidateArea = 0x00;
inline constexpr quint8 AutoOpen = 0x01;
inline constexpr quint8 AutoClose = 0x02;
inline constexpr quint8 Extract = 0x03;
inline constexpr quint8 Database = 0x04;
inline constexpr quint8 Criteria = 0x05;
inline constexpr quint8 PrintArea = 0x06;
inline constexpr quint8 PrintTitles = 0x07;
inline constexpr quint8 Recorder = 0x08;
inline constexpr quint8 DataForm = 0x09;
inline constexpr quint8 AutoActivate = 0x0A;
inline constexpr quint8 AutoDeactivate = 0x0B;
inline constexpr quint8 SheetTitle = 0x0C;
inline constexpr quint8 FilterDatabase = 0x0D;
} // namespace builtin_name

// The readable name of a built-in name code ("Print_Area" for 0x06).
QString builtinNameText(quint8 code);

// A defined name (NAME record), such as a sheet's print area.
struct DefinedName {
    QString name;                  // the readable name; for a built-in name its English text
    std::optional<quint8> builtin; // the built-in code, when it is one
    int sheetIndex = -1;           // -1 for a workbook-wide name, else the sheet (tab order) it belongs to
    QByteArray tokens;             // the formula, BIFF8 tokens (3-d references use Workbook::externSheets)
    quint16 options = 0;           // NAME grbit as read (hidden, function, ...), built-in flag included
    quint8 shortcut = 0;
    QByteArray extra; // menu, description, help and status texts as read, passed through
};

// One EXTERNSHEET entry: the sheets a 3-d reference's index stands for.
struct ExternSheetRef {
    quint16 supbook = 0; // index of the SUPBOOK; 0 is this workbook's own
    qint16 firstSheet = 0;
    qint16 lastSheet = 0;
};

// Position and options of the workbook window (WINDOW1).
struct WorkbookWindow {
    qint16 x = 0;
    qint16 y = 0;
    quint16 width = 0x3A5C;
    quint16 height = 0x23BE;
    quint16 options = 0x0038; // horizontal and vertical scroll bars, sheet tabs
    quint16 tabRatio = 600;
};

// An Excel 97 workbook in memory: sheets in tab order, shared formats, names and the global records
// passed through. The BIFF8 codec reads a file into it and writes it back.
class Workbook {
public:
    Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    // --- sheets ------------------------------------------------------------------------------
    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    Worksheet& sheet(int index) { return *sheets_[index]; }
    const Worksheet& sheet(int index) const { return *sheets_[index]; }
    // The sheet of that name (case-insensitive, as spreadsheets compare them), or nullptr.
    Worksheet* sheet(QStringView name);
    const Worksheet* sheet(QStringView name) const;
    // The tab position of a sheet of that name, or -1.
    int sheetIndex(QStringView name) const;
    // Adds a sheet at tab position `position` (-1: at the end); the sheets after it move right.
    Worksheet& addSheet(const QString& name, int position = -1);

    int activeSheet = 0; // tab index of the sheet shown
    int firstVisibleTab = 0;
    int selectedTabCount = 1;
    WorkbookWindow window;
    Worksheet& activeWorksheet() { return sheet(activeSheet); }

    // --- shared tables -----------------------------------------------------------------------
    FormatTable& formats() { return tables_->formats; }
    const FormatTable& formats() const { return tables_->formats; }
    FontTable& fonts() { return tables_->fonts; }
    const FontTable& fonts() const { return tables_->fonts; }
    bool date1904() const { return tables_->date1904; }
    void setDate1904(bool on) { tables_->date1904 = on; }

    // The style XFs as read (index 0 "Normal"); empty for a new workbook (the writer writes the
    // standard set).
    std::vector<CellFormat> styleFormats;
    // A custom palette (PALETTE record): colours 0xRRGGBB of indexes 8-63; empty for the default.
    std::vector<quint32> palette;
    quint16 codepage = 1200;

    // --- names -------------------------------------------------------------------------------
    std::vector<DefinedName> names;
    std::vector<ExternSheetRef> externSheets;
    // The EXTERNSHEET index that names one of this workbook's own sheets, adding one when missing.
    int externSheetIndex(int sheetIndex);

    // Global records the model does not interpret, passed through (anchors as the codec defines).
    std::vector<RawRecord> records;

private:
    std::unique_ptr<WorkbookTables> tables_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
};

} // namespace skyledger::xls
