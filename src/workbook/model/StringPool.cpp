/*
 * Hands out positions in texts_ as ids; plainIds_ finds a plain text's id again, and runs_ holds
 * the runs of rich texts by id.
 */
#include "workbook/model/StringPool.h"

namespace skyledger::xls {

quint32 StringPool::intern(const QString& text) {
    const auto it = plainIds_.constFind(text);
    if (it != plainIds_.cend()) return it.value();
    const auto id = static_cast<quint32>(texts_.size());
    texts_.push_back(text);
    plainIds_.insert(text, id);
    return id;
}

quint32 StringPool::add(const QString& text, std::vector<TextRun> runs) {
    if (runs.empty()) return intern(text);
    const auto id = static_cast<quint32>(texts_.size());
    // Not entered in plainIds_, so intern() of the same characters never returns an id with runs.
    texts_.push_back(text);
    runs_.emplace(id, std::move(runs));
    return id;
}

// An unknown id gives an empty text. Adding a text may invalidate the reference.
const QString& StringPool::text(quint32 id) const {
    static const QString empty;
    return id < texts_.size() ? texts_[id] : empty;
}

const std::vector<TextRun>& StringPool::runs(quint32 id) const {
    static const std::vector<TextRun> none;
    const auto it = runs_.constFind(id);
    return it == runs_.cend() ? none : it.value();
}

} // namespace skyledger::xls
