#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace skyledger::xls {

// A rich-text run: from character `firstChar` on, the text uses font `font` (an id in the
// workbook's FontTable) until the next run; characters before the first run use the cell's font.
struct TextRun {
    quint16 firstChar = 0;
    quint16 font = 0;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The texts of one sheet's cells. Plain texts are stored once however many cells show them
// (a logbook repeats "Л-39", "Д" and "П" in every record); rich texts each get their own entry.
// Ids stay valid for the life of the pool.
class StringPool {
public:
    // The id of `text` without runs, adding it when new.
    quint32 intern(const QString& text);
    // A new entry for a text with rich-text runs (an empty run list interns a plain text).
    quint32 add(const QString& text, std::vector<TextRun> runs);

    const QString& text(quint32 id) const;
    // The runs of a rich text; empty for a plain text.
    const std::vector<TextRun>& runs(quint32 id) const;
    int size() const { return static_cast<int>(texts_.size()); }

private:
    std::vector<QString> texts_;
    QHash<QString, quint32> plainIds_;
    QHash<quint32, std::vector<TextRun>> runs_;
};

} // namespace skyledger::xls
