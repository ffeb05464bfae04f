/*
 * Turns a PageSetup into BIFF records and tells whether a sheet already holds such records among
 * its raw ones. Fitting to pages is split over two records: wsBoolWithPageSetup sets the flag in
 * WSBOOL, while writePageSetup puts the page counts into SETUP. A sheet needs both for the counts
 * to take effect.
 */
#include "workbook/biff/XlsPageSetup.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/BiffRecordIds.h"

#include <algorithm>

namespace skyledger::xls {

namespace {

constexpr quint16 kFitToPage = 0x0100; // WSBOOL fFitToPage

// A header or footer text; an empty one is a record without a body.
QByteArray marginText(const QString& text) {
    if (text.isEmpty()) return {};
    // The cut at 255 UTF-16 units drops the tail silently: a text of 300 loses its last 45.
    return body([&](ByteWriter& w) { appendUnicodeString(w, text.left(255)); });
}

QByteArray inches(double value) {
    return body([&](ByteWriter& w) { w.f64(value); });
}

} // namespace

bool hasOwnPageSetup(const Worksheet& sheet) {
    // The same nine types that writePageSetup emits, so keep the two in step; one match is enough.
    // WSBOOL is not among them.
    static constexpr quint16 kPageRecords[] = {rec::Header,    rec::Footer,       rec::HCenter,
                                               rec::VCenter,   rec::LeftMargin,   rec::RightMargin,
                                               rec::TopMargin, rec::BottomMargin, rec::Setup};
    return std::any_of(sheet.records.begin(), sheet.records.end(), [](const RawRecord& r) {
        return std::find(std::begin(kPageRecords), std::end(kPageRecords), r.type) != std::end(kPageRecords);
    });
}

quint16 wsBoolWithPageSetup(quint16 wsBool, const PageSetup& setup) {
    // The other bits survive: 0x04C1 becomes 0x05C1 with fitting, and 0x05C1 goes back to 0x04C1
    // without.
    return setup.fitToPages ? quint16(wsBool | kFitToPage) : quint16(wsBool & ~kFitToPage);
}

void writePageSetup(BiffStreamWriter& out, const PageSetup& setup) {
    out.record(rec::Header, marginText(setup.header));
    out.record(rec::Footer, marginText(setup.footer));
    // Centring is fixed, across but not down the page; PageSetup has no say in it here.
    u16Record(out, rec::HCenter, 1);
    u16Record(out, rec::VCenter, 0);
    out.record(rec::LeftMargin, inches(setup.leftMargin));
    out.record(rec::RightMargin, inches(setup.rightMargin));
    out.record(rec::TopMargin, inches(setup.topMargin));
    out.record(rec::BottomMargin, inches(setup.bottomMargin));
    // The fields have no tags, so their order is the format: eight 16-bit values, two doubles and
    // the copies make 34 bytes.
    out.record(rec::Setup, body([&](ByteWriter& w) {
                   w.u16(setup.paperSize);
                   w.u16(100); // scale, when not fitted
                   w.u16(1);   // first page number
                   w.u16(setup.fitWidth);
                   w.u16(setup.fitHeight);
                   // fLeftToRight 0, fPortrait, fNoPls 0 (paper, scale, resolution and copies are
                   // valid), fNoOrient 0 (the orientation is set).
                   w.u16(setup.landscape ? 0x0000 : 0x0002);
                   w.u16(600); // resolution
                   w.u16(600);
                   w.f64(setup.headerMargin);
                   w.f64(setup.footerMargin);
                   w.u16(1); // copies
               }));
}

} // namespace skyledger::xls
