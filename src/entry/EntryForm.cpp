#include "entry/EntryForm.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace skyledger {

void DropDown::choose(const QString& entryText) {
    text = entryText;
    listIndex = static_cast<int>(items.indexOf(entryText));
}

const QStringList& EntryForm::textFieldNames() {
    static const QStringList names = {
        u"cboTyp"_s,   u"txtTpolChas"_s, u"txtTpolMin"_s,  u"txtBal"_s,      u"txtHn"_s,   u"txtHv"_s,
        u"txtVidKm"_s, u"txtVidSm"_s,    u"txtShtorkaZ"_s, u"txtShtorkaO"_s, u"txtHpol"_s, u"txtHmin"_s,
        u"txtDate"_s,  u"txtPol"_s,      u"cboSys"_s,      u"txtZah"_s,      u"txtPos"_s,  u"txtUpr"_s,
        u"txtVzl"_s,   u"txtZakKab"_s,   u"txtObl"_s,      u"txtSMU"_s,      u"txtUMP"_s,
    };
    return names;
}

const QStringList& EntryForm::optionNames() {
    static const QStringList names = {u"optDSMU"_s,  u"optNSMU"_s,    u"optForward"_s, u"optBack"_s,
                                      u"optGavno"_s, u"optTeacher"_s, u"optPrivate"_s};
    return names;
}

int EntryForm::textLimit(const QString& name) {
    static const QHash<QString, int> limits = {
        {u"txtTpolChas"_s, 1}, {u"txtTpolMin"_s, 2}, {u"txtBal"_s, 2},   {u"txtHn"_s, 4},
        {u"txtHv"_s, 5},       {u"txtVidKm"_s, 2},   {u"txtVidSm"_s, 1}, {u"txtShtorkaZ"_s, 4},
        {u"txtShtorkaO"_s, 4}, {u"txtHpol"_s, 5},    {u"txtHmin"_s, 4},  {u"txtPol"_s, 1},
        {u"txtZah"_s, 1},      {u"txtPos"_s, 1},     {u"txtUpr"_s, 3},   {u"txtVzl"_s, 1},
        {u"txtZakKab"_s, 4},   {u"txtUMP"_s, 1},
    };
    return limits.value(name, 0);
}

const QString* EntryForm::text(const QString& name) const {
    return const_cast<EntryForm*>(this)->text(name);
}

QString* EntryForm::text(const QString& name) {
    static const QHash<QString, QString EntryForm::*> plain = {
        {u"txtTpolChas"_s, &EntryForm::txtTpolChas},
        {u"txtTpolMin"_s, &EntryForm::txtTpolMin},
        {u"txtBal"_s, &EntryForm::txtBal},
        {u"txtHn"_s, &EntryForm::txtHn},
        {u"txtHv"_s, &EntryForm::txtHv},
        {u"txtVidKm"_s, &EntryForm::txtVidKm},
        {u"txtVidSm"_s, &EntryForm::txtVidSm},
        {u"txtShtorkaZ"_s, &EntryForm::txtShtorkaZ},
        {u"txtShtorkaO"_s, &EntryForm::txtShtorkaO},
        {u"txtHpol"_s, &EntryForm::txtHpol},
        {u"txtHmin"_s, &EntryForm::txtHmin},
        {u"txtDate"_s, &EntryForm::txtDate},
        {u"txtPol"_s, &EntryForm::txtPol},
        {u"txtZah"_s, &EntryForm::txtZah},
        {u"txtPos"_s, &EntryForm::txtPos},
        {u"txtUpr"_s, &EntryForm::txtUpr},
        {u"txtVzl"_s, &EntryForm::txtVzl},
    };
    if (const auto it = plain.constFind(name); it != plain.cend()) return &(this->*(it.value()));
    if (name == u"cboTyp") return &cboTyp.text;
    if (name == u"cboSys") return &cboSys.text;
    if (name == u"txtZakKab") return &txtZakKab.text;
    if (name == u"txtObl") return &txtObl.text;
    if (name == u"txtSMU") return &txtSMU.text;
    if (name == u"txtUMP") return &txtUMP.text;
    return nullptr;
}

bool EntryForm::isVisible(const QString& name) const {
    if (name == u"txtZakKab") return txtZakKab.visible;
    if (name == u"txtObl") return txtObl.visible;
    if (name == u"txtSMU") return txtSMU.visible;
    if (name == u"txtUMP") return txtUMP.visible;
    return text(name) != nullptr || option(name) != nullptr;
}

const bool* EntryForm::option(const QString& name) const {
    return const_cast<EntryForm*>(this)->option(name);
}

bool* EntryForm::option(const QString& name) {
    if (name == u"optDSMU") return &optDSMU;
    if (name == u"optNSMU") return &optNSMU;
    if (name == u"optForward") return &optForward;
    if (name == u"optBack") return &optBack;
    if (name == u"optGavno") return &optGavno;
    if (name == u"optTeacher") return &optTeacher;
    if (name == u"optPrivate") return &optPrivate;
    return nullptr;
}

bool EntryForm::selectOption(const QString& name) {
    static const QList<QStringList> frames = {
        {u"optDSMU"_s, u"optNSMU"_s},
        {u"optForward"_s, u"optBack"_s},
        {u"optGavno"_s, u"optTeacher"_s, u"optPrivate"_s},
    };
    for (const auto& frame : frames) {
        if (!frame.contains(name)) continue;
        for (const auto& other : frame)
            *option(other) = other == name;
        return true;
    }
    return false;
}

} // namespace skyledger
