#pragma once

namespace skyledger {

namespace xls {
class Workbook;
}

// Gives the logbook's flight and totals sheets a page setup of ours, so that a spreadsheet program
// prints them in the spirit of our own print: Лист1 landscape A4, one page wide, the headings
// (rows 1-6) on top of every page, the file's name in the header and "Стр. N из M" in the footer;
// Лист4 landscape on one page, its print area the headings and the totals (A1:U17). A sheet with page
// settings of its own (made by the pilot in a spreadsheet program), a print area or print titles
// the file has already, keeps them. Called on every logbook made or read for writing.
void giveLogbookPageSetup(xls::Workbook& book);

} // namespace skyledger
