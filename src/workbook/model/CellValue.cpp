/*
 * Turns an error code into its display text through one stateless switch.
 */
#include "workbook/model/CellValue.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

QString errorText(ErrorCode code) {
    switch (code) {
    case ErrorCode::Null:
        return u"#NULL!"_s;
    case ErrorCode::DivZero:
        return u"#DIV/0!"_s;
    case ErrorCode::Value:
        return u"#VALUE!"_s;
    case ErrorCode::Ref:
        return u"#REF!"_s;
    case ErrorCode::Name:
        return u"#NAME?"_s;
    case ErrorCode::Num:
        return u"#NUM!"_s;
    case ErrorCode::NA:
        return u"#N/A"_s;
    }
    // Reached because CellValue::error() casts its number unchecked: 1 becomes code 0x01, which
    // matches no case.
    return u"#N/A"_s;
}

} // namespace skyledger::xls
