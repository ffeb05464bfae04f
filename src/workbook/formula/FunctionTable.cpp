/*
 * Holds a constant table of worksheet functions and two searches over it, one by BIFF number and
 * one by name. Both walk the table from the start and hand back a pointer to the matching entry,
 * so a function found by name can be written out by its id and found again by that id. The table
 * is read-only and the searches keep no state, so they can be called in any order.
 */
#include "workbook/formula/FunctionTable.h"

#include <array>

namespace skyledger::xls {

namespace {

// Functions whose numbers and argument counts are fixed by the file format; the list covers what
// logbooks and hand edits commonly use.
constexpr std::array<FunctionInfo, 62> kFunctions{{
    {0, u"COUNT", 0, 30, true},    {1, u"IF", 2, 3, false},        {2, u"ISNA", 1, 1, false},
    {3, u"ISERROR", 1, 1, false},  {4, u"SUM", 0, 30, true},       {5, u"AVERAGE", 1, 30, true},
    {6, u"MIN", 1, 30, true},      {7, u"MAX", 1, 30, true},       {8, u"ROW", 0, 1, true},
    {9, u"COLUMN", 0, 1, true},    {10, u"NA", 0, 0, false},       {15, u"SIN", 1, 1, false},
    {16, u"COS", 1, 1, false},     {17, u"TAN", 1, 1, false},      {18, u"ATAN", 1, 1, false},
    {19, u"PI", 0, 0, false},      {20, u"SQRT", 1, 1, false},     {21, u"EXP", 1, 1, false},
    {22, u"LN", 1, 1, false},      {23, u"LOG10", 1, 1, false},    {24, u"ABS", 1, 1, false},
    {25, u"INT", 1, 1, false},     {26, u"SIGN", 1, 1, false},     {27, u"ROUND", 2, 2, false},
    {28, u"LOOKUP", 2, 3, true},   {29, u"INDEX", 2, 4, true},     {30, u"REPT", 2, 2, false},
    {31, u"MID", 3, 3, false},     {32, u"LEN", 1, 1, false},      {33, u"VALUE", 1, 1, false},
    {34, u"TRUE", 0, 0, false},    {35, u"FALSE", 0, 0, false},    {36, u"AND", 1, 30, true},
    {37, u"OR", 1, 30, true},      {38, u"NOT", 1, 1, false},      {39, u"MOD", 2, 2, false},
    {65, u"DATE", 3, 3, false},    {66, u"TIME", 3, 3, false},     {67, u"DAY", 1, 1, false},
    {68, u"MONTH", 1, 1, false},   {69, u"YEAR", 1, 1, false},     {70, u"WEEKDAY", 1, 2, false},
    {71, u"HOUR", 1, 1, false},    {72, u"MINUTE", 1, 1, false},   {73, u"SECOND", 1, 1, false},
    {74, u"NOW", 0, 0, false},     {100, u"CHOOSE", 2, 30, false}, {101, u"HLOOKUP", 3, 4, true},
    {102, u"VLOOKUP", 3, 4, true}, {111, u"CHAR", 1, 1, false},    {112, u"LOWER", 1, 1, false},
    {113, u"UPPER", 1, 1, false},  {115, u"LEFT", 1, 2, false},    {116, u"RIGHT", 1, 2, false},
    {118, u"TRIM", 1, 1, false},   {169, u"COUNTA", 0, 30, true},  {183, u"PRODUCT", 0, 30, true},
    {197, u"TRUNC", 1, 2, false},  {221, u"TODAY", 0, 0, false},   {336, u"CONCATENATE", 0, 30, false},
    {345, u"SUMIF", 2, 3, true},   {346, u"COUNTIF", 2, 2, true},
}};

} // namespace

// The loop binds by reference because the address it returns must be that of the table entry, not
// of a loop copy. The entry has static storage: the pointer stays good for the whole run and is
// not the caller's to free. Ids have gaps, so 11 gives nullptr.
const FunctionInfo* functionById(quint16 id) {
    for (const auto& f : kFunctions)
        if (f.id == id) return &f;
    return nullptr;
}

// The whole name has to match, so "sum" finds SUM with id 4 but "SUMI" finds nothing, and neither
// does an empty name.
const FunctionInfo* functionByName(QStringView name) {
    for (const auto& f : kFunctions)
        if (name.compare(QStringView(f.name), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

} // namespace skyledger::xls
