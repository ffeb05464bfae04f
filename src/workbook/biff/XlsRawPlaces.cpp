/*
 * Sorts raw records into buckets by anchor, keeping their input order within each bucket, so that
 * they can be written back in place. The buckets hold pointers into the caller's vector, which
 * must outlive them unchanged.
 */
#include "workbook/biff/XlsRawPlaces.h"

#include "workbook/biff/XlsAnchors.h"

#include <algorithm>

namespace skyledger::xls {

// Needs a placeCount of at least 1. Anchors past the end join the last place: with 5 places,
// anchor 9 lands in place 4.
RawPlaces::RawPlaces(const std::vector<RawRecord>& records, quint32 placeCount) : places_(placeCount) {
    for (const RawRecord& r : records) {
        if (r.anchor == anchor::OtherStream) continue;
        if (r.anchor == anchor::WholeSubstream)
            whole_.push_back(&r);
        else if (auto cell = anchor::cellOf(r.anchor))
            cells_[{cell->first, cell->second}].push_back(&r);
        else
            places_[std::min(r.anchor, placeCount - 1)].push_back(&r);
    }
}

bool RawPlaces::any(quint32 place, quint16 type) const {
    for (const RawRecord* r : places_[place])
        if (r->type == type) return true;
    return false;
}

bool RawPlaces::empty() const {
    for (const auto& p : places_)
        if (!p.empty()) return false;
    return whole_.empty() && cells_.empty();
}

void writeRaws(BiffStreamWriter& out, const std::vector<const RawRecord*>& raws) {
    for (const RawRecord* r : raws)
        out.record(r->type, r->data);
}

} // namespace skyledger::xls
