#pragma once

#include "workbook/biff/BiffBytes.h"
#include "workbook/biff/BiffRecordStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace skyledger::xls {

// The most a BIFF8 record body may hold; longer contents go on in CONTINUE records.
inline constexpr qsizetype MaxRecordData = 8224;

// Appends an XLUnicodeString: 8-bit characters when every one fits, otherwise UTF-16.
void appendUnicodeString(ByteWriter& out, const QString& text, bool shortCount = false);
// Appends only the option byte and the characters (for records that carry the count elsewhere).
void appendUnicodeStringBody(ByteWriter& out, const QString& text);

// Builds a workbook stream record by record, splitting long bodies into CONTINUE records.
class BiffStreamWriter {
public:
    qsizetype pos() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    QByteArray take() { return std::move(bytes_); }
    void reserve(qsizetype n) { bytes_.reserve(n); }

    void record(quint16 type, QByteArrayView data);
    // Writes the header of a record whose body is patched in later; returns the body's offset.
    qsizetype placeholder(quint16 type, qsizetype length);
    void patch32(qsizetype at, quint32 value);

    // The shared string table (SST with CONTINUE; a string cut at a record boundary carries a fresh
    // option byte in the next record) followed by its EXTSST index.
    void sharedStrings(const QList<BiffString>& strings, quint32 totalReferences);
    void sharedStrings(const QStringList& strings, quint32 totalReferences);

private:
    QByteArray bytes_;
};

} // namespace skyledger::xls
