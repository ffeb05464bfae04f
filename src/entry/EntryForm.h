#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace skyledger {

// A drop-down list: the text shown and the position of the chosen entry (-1 when the text is
// not one of the entries, or nothing is chosen).
struct DropDown {
    QStringList items;
    QString text;
    int listIndex = -1;

    // Chooses the entry with exactly that text, or clears the choice when there is none.
    void choose(const QString& entryText);
};

// A field that the calculation fills and shows or hides.
struct ResultField {
    QString text;
    bool visible = false;
};

// What a control of the entry form is.
enum class ControlKind { Text, DropDown, Result, Option };

// One control of the entry form that holds a value. Its name is the Qt object name, the CLI's
// NAME=VALUE word and the import's column header.
struct EntryControl {
    QString name;
    ControlKind kind = ControlKind::Text;
    int limit = 0; // characters accepted while typing; 0 when unlimited
    QString frame; // options: the frame whose options exclude each other
};

// Background colours of the date field, as 0xRRGGBB.
inline constexpr std::uint32_t DateFieldWhite = 0xFFFFFF;
inline constexpr std::uint32_t DateFieldRed = 0xFF0000;

// The state of the flight-entry form frmSMU as plain data: every control by its own name. The
// Qt form copies its widgets into it, the procedures of the form work on it, and the CLI and the
// tests fill it directly. A default-constructed EntryForm is the form just after loading.
struct EntryForm {
    // Aircraft type; the calculation takes the type by the position of the chosen entry.
    DropDown cboTyp{{QStringLiteral("Л-39"), QStringLiteral("Су-24"), QStringLiteral("Су-25"),
                     QStringLiteral("Су-27"), QStringLiteral("МиГ-29"), QStringLiteral("МиГ-31")},
                    {},
                    -1};
    // Flight time: whole hours and minutes.
    QString txtTpolChas = QStringLiteral("0");
    QString txtTpolMin;
    // Weather: cloud amount in points, cloud base and top in metres, visibility in km and tenths.
    QString txtBal, txtHn, txtHv, txtVidKm, txtVidSm;
    // Day or night flight.
    bool optDSMU = false, optNSMU = false;
    // Heights at which the hood was closed and opened, metres.
    QString txtShtorkaZ, txtShtorkaO;
    // Maximum and minimum flight altitude, metres.
    QString txtHpol, txtHmin;
    // Flight date, dd.mm.yy once checked.
    QString txtDate;
    // Seat: front/rear, for Су-24 left/right (the captions follow the type, see updateSeatCaptions).
    bool optForward = false, optBack = false;
    QString optForwardCaption = QStringLiteral("переднее");
    QString optBackCaption = QStringLiteral("заднее");
    // Number of flights of this kind.
    QString txtPol;
    // Landing system used, approaches and landings with it.
    DropDown cboSys{{QStringLiteral("ОСП"), QStringLiteral("РСП"), QStringLiteral("РМС-Р"),
                     QStringLiteral("РМС-Д"), QStringLiteral("РМС-А")},
                    {},
                    -1};
    QString txtZah, txtPos;
    // Role: crew member, instructor, pilot in command.
    bool optGavno = false, optTeacher = false, optPrivate = false;
    // Exercise number; take-offs at the weather minimum.
    QString txtUpr, txtVzl;

    // Results: time under the hood, in clouds, total СМУ time; landings at the weather minimum.
    ResultField txtZakKab, txtObl, txtSMU, txtUMP;

    // The results were computed from inputs changed since: shown greyed until the next "Считать".
    bool resultsStale = false;
    // An input was changed since the form was started or the last flight recorded: starting the
    // form over would lose it.
    bool unrecordedInput = false;

    // Buttons, the wait label, the blink timer and the date field's background.
    bool cmdOKEnabled = false;    // "Считать"
    bool cmdWriteEnabled = false; // "Записать"
    bool lblOgidVisible = false;  // "Ждём' с..." while a flight is recorded
    bool tmrAlarmEnabled = false;
    std::uint32_t txtDateBackColor = DateFieldWhite;

    // Every control that holds a value: the text fields and drop-downs in the order of the form,
    // the results, then the options frame by frame.
    static const QList<EntryControl>& controls();
    // The control of that name; nullptr when the form has none.
    static const EntryControl* control(const QString& name);
    // The names of every text field and drop-down in the order of the form, results last.
    static const QStringList& textFieldNames();
    // The names of every option.
    static const QStringList& optionNames();
    // The number of characters the field accepts while typing; 0 when unlimited.
    static int textLimit(const QString& name);

    // A control found by name once, with where this form keeps its value: `text` for text fields,
    // drop-downs and results, and the one of the others that fits the kind. All nullptr (and
    // `control` too) when the form has no control of that name.
    struct Field {
        const EntryControl* control = nullptr;
        QString* text = nullptr;
        DropDown* dropDown = nullptr;
        ResultField* result = nullptr;
        bool* option = nullptr;
    };
    Field field(const QString& name);
    // The text of a text field, result field or drop-down by its control name; nullptr when the
    // form has no such field.
    QString* text(const QString& name);
    const QString* text(const QString& name) const;
    // A drop-down or a result field by its control name; nullptr for any other name.
    DropDown* dropDown(const QString& name);
    const DropDown* dropDown(const QString& name) const;
    ResultField* result(const QString& name);
    const ResultField* result(const QString& name) const;
    // Whether the field is visible (the input fields always are); false for unknown names.
    bool isVisible(const QString& name) const;
    // The selection of an option by its control name; nullptr when the form has no such option.
    bool* option(const QString& name);
    const bool* option(const QString& name) const;
    // Selects an option and clears the others of its frame, as a click does; false for an
    // unknown name.
    bool selectOption(const QString& name);
};

} // namespace skyledger
