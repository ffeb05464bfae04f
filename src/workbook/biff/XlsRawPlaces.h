#pragma once

#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/model/RawRecord.h"

#include <map>
#include <utility>
#include <vector>

namespace skyledger::xls {

// Raw records of one substream sorted by where they go back (see XlsAnchors.h).
class RawPlaces {
public:
    RawPlaces(const std::vector<RawRecord>& records, quint32 placeCount);

    const std::vector<const RawRecord*>& at(quint32 place) const { return places_[place]; }
    const std::vector<const RawRecord*>& whole() const { return whole_; }
    const std::vector<const RawRecord*>* atCell(int row, int col) const {
        const auto it = cells_.find({row, col});
        return it == cells_.end() ? nullptr : &it->second;
    }
    bool any(quint32 place, quint16 type) const;
    bool empty() const;

private:
    std::vector<std::vector<const RawRecord*>> places_;
    std::vector<const RawRecord*> whole_;
    std::map<std::pair<int, int>, std::vector<const RawRecord*>> cells_;
};

// Writes `raws` as they were read.
void writeRaws(BiffStreamWriter& out, const std::vector<const RawRecord*>& raws);

} // namespace skyledger::xls
