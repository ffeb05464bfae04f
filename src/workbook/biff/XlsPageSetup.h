#pragma once

#include "workbook/model/Worksheet.h"

namespace skyledger::xls {

class BiffStreamWriter;

// Whether a sheet read from a file brought page settings of its own (SETUP, margins, header or
// footer): a spreadsheet program that saved the file wrote them, so they are the pilot's and stay.
bool hasOwnPageSetup(const Worksheet& sheet);

// WSBOOL with the fit-to-pages flag of the page setup.
quint16 wsBoolWithPageSetup(quint16 wsBool, const PageSetup& setup);

// The page settings block of a sheet, in the order Excel writes it after WSBOOL: HEADER, FOOTER,
// HCENTER, VCENTER, the four margins and SETUP.
void writePageSetup(BiffStreamWriter& out, const PageSetup& setup);

} // namespace skyledger::xls
