#pragma once

#include <QStringView>
#include <QtGlobal>

namespace skyledger::xls {

// A built-in worksheet function as formulas name it: its BIFF number, argument counts and
// whether its arguments are references (SUM adds the cells of an area) or values.
struct FunctionInfo {
    quint16 id;
    const char16_t* name;
    int minArgs;
    int maxArgs; // equal to minArgs for functions with a fixed count (ptgFunc)
    bool referenceArgs;
};

// The function of a BIFF number, or nullptr when the model does not know it.
const FunctionInfo* functionById(quint16 id);
// The function of a name (case ignored), or nullptr.
const FunctionInfo* functionByName(QStringView name);

} // namespace skyledger::xls
