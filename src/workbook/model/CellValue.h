#pragma once

#include <QString>

#include <QtGlobal>

namespace skyledger::xls {

// What a cell holds, or what a formula last computed.
enum class ValueKind : quint8 { Empty, Number, Text, Boolean, Error };

// Error values with their BIFF8 codes (BOOLERR and cached formula results use these numbers).
enum class ErrorCode : quint8 {
    Null = 0x00,
    DivZero = 0x07,
    Value = 0x0F,
    Ref = 0x17,
    Name = 0x1D,
    Num = 0x24,
    NA = 0x2A,
};

// The text Excel shows for an error value: "#DIV/0!", "#REF!", ...; "#N/A" for unknown codes.
QString errorText(ErrorCode code);

// A plain value: a number (dates and durations are serial days), a text, a boolean or an error.
struct CellValue {
    ValueKind kind = ValueKind::Empty;
    double number = 0; // Number; Boolean as 0/1; Error as its code
    QString text;      // Text only

    static CellValue empty() { return {}; }
    static CellValue fromNumber(double v) { return {ValueKind::Number, v, {}}; }
    static CellValue fromText(QString t) { return {ValueKind::Text, 0, std::move(t)}; }
    static CellValue fromBoolean(bool b) { return {ValueKind::Boolean, b ? 1.0 : 0.0, {}}; }
    static CellValue fromError(ErrorCode e) { return {ValueKind::Error, static_cast<double>(e), {}}; }

    bool isEmpty() const { return kind == ValueKind::Empty; }
    bool isNumber() const { return kind == ValueKind::Number; }
    bool isText() const { return kind == ValueKind::Text; }
    bool isBoolean() const { return kind == ValueKind::Boolean; }
    bool isError() const { return kind == ValueKind::Error; }
    bool boolean() const { return number != 0; }
    ErrorCode error() const { return static_cast<ErrorCode>(static_cast<quint8>(number)); }

    friend bool operator==(const CellValue& a, const CellValue& b) {
        return a.kind == b.kind && a.number == b.number && a.text == b.text;
    }
};

} // namespace skyledger::xls
