/*
 * Ties the name of each control to the EntryForm member that holds its value, through one static
 * table of member pointers. A hash built from the table at first use finds a row by name; field()
 * then applies the row to one form and yields typed pointers, of which the narrower accessors each
 * hand out one. The table holds no form's data and so serves every form, while the pointers handed
 * out lead into the form that was asked and are valid only as long as it lives.
 */
#include "entry/EntryForm.h"

#include <QHash>

#include <type_traits>
#include <variant>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

using Member =
    std::variant<QString EntryForm::*, DropDown EntryForm::*, ResultField EntryForm::*, bool EntryForm::*>;

// The member's type has to agree with the kind: selectOption() reads each Option row as a bool
// member, and std::get would throw std::bad_variant_access on another type.
struct ControlRow {
    EntryControl control;
    Member member;
};

// The one table of the form's controls: name, kind, character limit, frame, and where the form
// keeps the value.
const QList<ControlRow>& controlRows() {
    using K = ControlKind;
    // Row order is visible outside: controls() and both name lists follow it. Options exclude each
    // other when their frame strings are equal, so a misspelt frame would split a group.
    static const QList<ControlRow> rows = {
        {{u"cboTyp"_s, K::DropDown, 0, {}}, &EntryForm::cboTyp},
        {{u"txtTpolChas"_s, K::Text, 1, {}}, &EntryForm::txtTpolChas},
        {{u"txtTpolMin"_s, K::Text, 2, {}}, &EntryForm::txtTpolMin},
        {{u"txtBal"_s, K::Text, 2, {}}, &EntryForm::txtBal},
        {{u"txtHn"_s, K::Text, 4, {}}, &EntryForm::txtHn},
        {{u"txtHv"_s, K::Text, 5, {}}, &EntryForm::txtHv},
        {{u"txtVidKm"_s, K::Text, 2, {}}, &EntryForm::txtVidKm},
        {{u"txtVidSm"_s, K::Text, 1, {}}, &EntryForm::txtVidSm},
        {{u"txtShtorkaZ"_s, K::Text, 4, {}}, &EntryForm::txtShtorkaZ},
        {{u"txtShtorkaO"_s, K::Text, 4, {}}, &EntryForm::txtShtorkaO},
        {{u"txtHpol"_s, K::Text, 5, {}}, &EntryForm::txtHpol},
        {{u"txtHmin"_s, K::Text, 4, {}}, &EntryForm::txtHmin},
        {{u"txtDate"_s, K::Text, 0, {}}, &EntryForm::txtDate},
        {{u"txtPol"_s, K::Text, 1, {}}, &EntryForm::txtPol},
        {{u"cboSys"_s, K::DropDown, 0, {}}, &EntryForm::cboSys},
        {{u"txtZah"_s, K::Text, 1, {}}, &EntryForm::txtZah},
        {{u"txtPos"_s, K::Text, 1, {}}, &EntryForm::txtPos},
        {{u"txtUpr"_s, K::Text, 3, {}}, &EntryForm::txtUpr},
        {{u"txtVzl"_s, K::Text, 1, {}}, &EntryForm::txtVzl},
        {{u"txtZakKab"_s, K::Result, 4, {}}, &EntryForm::txtZakKab},
        {{u"txtObl"_s, K::Result, 0, {}}, &EntryForm::txtObl},
        {{u"txtSMU"_s, K::Result, 0, {}}, &EntryForm::txtSMU},
        {{u"txtUMP"_s, K::Result, 1, {}}, &EntryForm::txtUMP},
        {{u"optDSMU"_s, K::Option, 0, u"fraPolety"_s}, &EntryForm::optDSMU},
        {{u"optNSMU"_s, K::Option, 0, u"fraPolety"_s}, &EntryForm::optNSMU},
        {{u"optForward"_s, K::Option, 0, u"fraSidenie"_s}, &EntryForm::optForward},
        {{u"optBack"_s, K::Option, 0, u"fraSidenie"_s}, &EntryForm::optBack},
        {{u"optGavno"_s, K::Option, 0, u"fraPolet"_s}, &EntryForm::optGavno},
        {{u"optTeacher"_s, K::Option, 0, u"fraPolet"_s}, &EntryForm::optTeacher},
        {{u"optPrivate"_s, K::Option, 0, u"fraPolet"_s}, &EntryForm::optPrivate},
    };
    return rows;
}

// The row of a control by name: the CLI and the import look fields up once per value.
const ControlRow* findRow(const QString& name) {
    // The index keeps addresses of rows, which stay valid because the list is static and const and
    // so never reallocates.
    static const QHash<QString, const ControlRow*> index = [] {
        QHash<QString, const ControlRow*> byName;
        for (const ControlRow& row : controlRows())
            byName.insert(row.control.name, &row);
        return byName;
    }();
    return index.value(name, nullptr);
}

QStringList namesOf(bool options) {
    QStringList names;
    // With false this keeps every kind except Option, so results and drop-downs count as text
    // fields.
    for (const ControlRow& row : controlRows())
        if ((row.control.kind == ControlKind::Option) == options) names.append(row.control.name);
    return names;
}

} // namespace

void DropDown::choose(const QString& entryText) {
    text = entryText;
    // indexOf gives -1 when no entry matches, yet the text set above stays. In cboTyp "Л-39" gives
    // 0, and an unlisted type gives -1 with its name still shown.
    listIndex = static_cast<int>(items.indexOf(entryText));
}

const QList<EntryControl>& EntryForm::controls() {
    static const QList<EntryControl> controls = [] {
        QList<EntryControl> list;
        for (const ControlRow& row : controlRows())
            list.append(row.control);
        return list;
    }();
    return controls;
}

const EntryControl* EntryForm::control(const QString& name) {
    const ControlRow* row = findRow(name);
    // Points into the table itself, not into the copies that controls() returns, so compare
    // controls by name, not by address.
    return row ? &row->control : nullptr;
}

const QStringList& EntryForm::textFieldNames() {
    static const QStringList names = namesOf(false);
    return names;
}

const QStringList& EntryForm::optionNames() {
    static const QStringList names = namesOf(true);
    return names;
}

int EntryForm::textLimit(const QString& name) {
    const EntryControl* c = control(name);
    // An unknown name also gives 0 and cannot be told from an unlimited field by this result.
    return c ? c->limit : 0;
}

EntryForm::Field EntryForm::field(const QString& name) {
    const ControlRow* row = findRow(name);
    if (!row) return {};
    Field found{&row->control};
    // The lambda is instantiated for each member type in the variant, and if constexpr keeps only
    // the branch that compiles for it. The final else is the bool of an option, so a new member
    // type needs its own branch before it.
    std::visit(
        [&](auto member) {
            auto& value = this->*member;
            using Value = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>) {
                found.text = &value;
            } else if constexpr (std::is_same_v<Value, DropDown>) {
                found.dropDown = &value;
                // This leads straight to the text inside the drop-down. Writing through it leaves
                // listIndex as it was; choose() keeps the two in step.
                found.text = &value.text;
            } else if constexpr (std::is_same_v<Value, ResultField>) {
                found.result = &value;
                found.text = &value.text;
            } else {
                found.option = &value;
            }
        },
        row->member);
    return found;
}

const QString* EntryForm::text(const QString& name) const {
    // Casting const away lets one lookup serve both versions: field() only takes addresses, and
    // the result is const again for the caller.
    return const_cast<EntryForm*>(this)->text(name);
}

QString* EntryForm::text(const QString& name) {
    return field(name).text;
}

DropDown* EntryForm::dropDown(const QString& name) {
    return field(name).dropDown;
}

const DropDown* EntryForm::dropDown(const QString& name) const {
    return const_cast<EntryForm*>(this)->dropDown(name);
}

ResultField* EntryForm::result(const QString& name) {
    return field(name).result;
}

const ResultField* EntryForm::result(const QString& name) const {
    return const_cast<EntryForm*>(this)->result(name);
}

bool EntryForm::isVisible(const QString& name) const {
    const Field found = const_cast<EntryForm*>(this)->field(name);
    // Only results carry a visibility flag; for other kinds it is enough that the control exists.
    // On a new form txtSMU gives false and txtPos true.
    return found.result ? found.result->visible : found.control != nullptr;
}

const bool* EntryForm::option(const QString& name) const {
    return const_cast<EntryForm*>(this)->option(name);
}

bool* EntryForm::option(const QString& name) {
    // Setting the bool through this pointer leaves the rest of the frame untouched, so two options
    // of one frame could end up selected; selectOption() prevents that.
    return field(name).option;
}

bool EntryForm::selectOption(const QString& name) {
    const ControlRow* chosen = findRow(name);
    // A text field's name is refused like an unknown one, before anything changes.
    if (!chosen || chosen->control.kind != ControlKind::Option) return false;
    // One pass both sets and clears: the address comparison is true for the chosen row alone, as
    // both pointers come from the same table. Selecting optBack clears optForward and leaves the
    // fraPolet options alone.
    for (const ControlRow& other : controlRows())
        if (other.control.kind == ControlKind::Option && other.control.frame == chosen->control.frame)
            this->*std::get<bool EntryForm::*>(other.member) = &other == chosen;
    return true;
}

} // namespace skyledger
