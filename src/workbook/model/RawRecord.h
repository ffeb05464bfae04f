#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace skyledger::xls {

// A BIFF record the model does not interpret (drawings, comments, charts, validation, hyperlinks,
// page setup, ...), kept byte for byte so that a read and write passes it through.
struct RawRecord {
    quint16 type = 0;
    QByteArray data; // the record body, CONTINUE records already joined or kept as the codec decides
    // Where the record goes when written; the codec defines the meaning (for example the type of
    // the interpreted record it followed when read). The model never changes it.
    quint32 anchor = 0;
};

} // namespace skyledger::xls
