/*
 * Keeps a workbook's sheets in tab order, finds them by name and maintains indexes that point at
 * them. Inserting a sheet shifts the active tab, the scopes of names and the workbook's own
 * EXTERNSHEET entries in the same call. Sheets and tables sit on the heap, so references to them
 * outlive growth of the list and a move of the workbook.
 */
#include "workbook/model/Workbook.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

QString builtinNameText(quint8 code) {
    static const char16_t* const kNames[] = {
        u"Consolidate_Area", u"Auto_Open",       u"Auto_Close",   u"Extract",        u"Database",
        u"Criteria",         u"Print_Area",      u"Print_Titles", u"Recorder",       u"Data_Form",
        u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",  u"_FilterDatabase"};
    // Codes 0 to 13 index the table; 14 gives Builtin_14.
    if (code < std::size(kNames)) return QString::fromUtf16(kNames[code]);
    return u"Builtin_"_s + QString::number(code);
}

Workbook::Workbook() : tables_(std::make_unique<WorkbookTables>()) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

Worksheet* Workbook::sheet(QStringView name) {
    const int i = sheetIndex(name);
    return i < 0 ? nullptr : sheets_[static_cast<size_t>(i)].get();
}

const Worksheet* Workbook::sheet(QStringView name) const {
    const int i = sheetIndex(name);
    return i < 0 ? nullptr : sheets_[static_cast<size_t>(i)].get();
}

int Workbook::sheetIndex(QStringView name) const {
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (QStringView(sheets_[i]->name).compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Worksheet& Workbook::addSheet(const QString& name, int position) {
    if (position < 0 || position > sheetCount()) position = sheetCount();
    auto sheet = std::make_unique<Worksheet>(name, tables_.get());
    Worksheet& added = *sheet;
    sheets_.insert(sheets_.begin() + position, std::move(sheet));
    // Sheet indexes held elsewhere in the model follow the moved sheets.
    if (sheetCount() > 1 && activeSheet >= position) ++activeSheet;
    // A workbook-wide name has -1 and position is at least 0 here, so it never shifts.
    for (DefinedName& n : names)
        if (n.sheetIndex >= position) ++n.sheetIndex;
    for (ExternSheetRef& x : externSheets) {
        if (x.supbook != 0) continue;
        // A span of sheets 1 to 3 becomes 1 to 4 for an insert at 2, taking the new sheet in, and
        // 2 to 4 for one at 1.
        if (x.firstSheet >= position) ++x.firstSheet;
        if (x.lastSheet >= position) ++x.lastSheet;
    }
    return added;
}

int Workbook::externSheetIndex(int sheetIndex) {
    for (size_t i = 0; i < externSheets.size(); ++i) {
        const ExternSheetRef& x = externSheets[i];
        if (x.supbook == 0 && x.firstSheet == sheetIndex && x.lastSheet == sheetIndex)
            return static_cast<int>(i);
    }
    // Appending leaves the indexes already stored in formula tokens valid.
    externSheets.push_back({0, static_cast<qint16>(sheetIndex), static_cast<qint16>(sheetIndex)});
    return static_cast<int>(externSheets.size() - 1);
}

} // namespace skyledger::xls
