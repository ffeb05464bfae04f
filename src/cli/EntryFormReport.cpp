/*
 * Turns NAME=VALUE words into form input and renders a form after a run in two parallel shapes,
 * JSON and plain text. Words are checked here for their shape and field name only; the values pass
 * on exactly as typed. Both renderers walk EntryForm::textFieldNames(), so a text field added to
 * the form's control table shows up in both, while the shared values are listed by hand in each
 * and have to be kept in step. The form and the state are only read.
 */
#include "cli/EntryFormReport.h"

#include "entry/SmuCalculation.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Visibility is single precision: 2.9 is shown as 2.9, not as its nearest float 2.9000000953674316.
double shortestValue(float v) {
    // Seven significant digits cut off what widening to double adds: the text becomes "2.9", and
    // parsing it gives the double closest to 2.9.
    return QString::number(v, 'g', 7).toDouble();
}

} // namespace

Result<FormInput> formInputOfWords(const QStringList& words) {
    FormInput input;
    for (const QString& word : words) {
        // The first '=' splits the word, so a value may contain more of them: "txtUpr=1=2" gives
        // the value "1=2".
        const auto eq = word.indexOf(u'=');
        // Refuses both a word without '=' (index -1) and one with an empty name (index 0).
        // "txtPos=" passes and carries an empty value.
        if (eq <= 0) return Error{u"Ожидается ИМЯ=ЗНАЧЕНИЕ, а не «"_s + word + u"»."_s, {}};
        const QString name = word.left(eq);
        if (!isEntryField(name)) return Error{u"В форме нет поля "_s + name + u"."_s, {}};
        // The two lists run in parallel: a value belongs to the name at the same index. A name
        // given twice is kept twice, in the order typed.
        input.names.append(name);
        input.values.append(word.mid(eq + 1));
    }
    return input;
}

CommandArgument formFieldsArgument() {
    return {u"ИМЯ=ЗНАЧЕНИЕ"_s, u"поле формы ввода по имени элемента (cboTyp=Л-39, txtTpolChas=1, "_s
                               u"txtTpolMin=05, txtHpol=1500, ...); вариант — ИМЯ=1 (optDSMU=1)"_s};
}

QJsonObject entryReportJson(const EntryForm& form, const SharedState& state,
                            const QList<DialogRecord>& messages) {
    QJsonObject fields;
    // text() is dereferenced unchecked because these names come from the same table it searches,
    // and each of them has a text.
    for (const QString& name : EntryForm::textFieldNames())
        fields.insert(name, QJsonObject{{u"text"_s, *form.text(name)}, {u"visible"_s, form.isVisible(name)}});
    // An array keeps the order of the messages; QJsonObject sorts its keys, so the fields above
    // lose the order of the form.
    QJsonArray shown;
    for (const auto& m : messages)
        shown.append(QJsonObject{{u"title"_s, m.title}, {u"text"_s, m.text}, {u"icon"_s, iconName(m.icon)}});
    const QJsonObject shared{
        {u"FlightDate"_s, state.FlightDate},
        {u"CaptionMonth"_s, state.CaptionMonth},
        {u"MaxAltitude"_s, state.MaxAltitude.value()},
        {u"CloudAmount"_s, state.CloudAmount.value()},
        {u"Visibility"_s, shortestValue(state.Visibility)},
        {u"DayNightMark"_s, state.DayNightMark},
        {u"SeatMark"_s, state.SeatMark},
    };
    return QJsonObject{
        {u"fields"_s, fields},
        {u"enabled"_s, QJsonObject{{u"cmdOK"_s, form.cmdOKEnabled}, {u"cmdWrite"_s, form.cmdWriteEnabled}}},
        {u"messages"_s, shown},
        {u"state"_s, shared},
    };
}

void printEntryReport(QTextStream& out, const EntryForm& form, const SharedState& state,
                      const QList<DialogRecord>& messages) {
    auto onOff = [](bool on) { return on ? u"доступна"_s : u"недоступна"_s; };
    out << u"Поля формы:"_s << Qt::endl;
    for (const QString& name : EntryForm::textFieldNames()) {
        // Twelve columns fit the longest name, such as txtShtorkaZ with 11 characters. A longer
        // one would push its value right, not be cut.
        out << u"  "_s << name.leftJustified(12) << u" «"_s << *form.text(name) << u"»"_s;
        // A hidden result still prints its text, so a value left in it can be seen.
        if (!form.isVisible(name)) out << u" (скрыто)"_s;
        out << Qt::endl;
    }
    out << u"Кнопки: Считать (cmdOK) "_s << onOff(form.cmdOKEnabled) << u", Записать (cmdWrite) "_s
        << onOff(form.cmdWriteEnabled) << Qt::endl;
    out << u"Сообщения:"_s;
    if (messages.isEmpty()) out << u" нет"_s;
    out << Qt::endl;
    for (const auto& m : messages)
        out << u"  ["_s << m.title << u", "_s << iconName(m.icon) << u"] "_s << m.text << Qt::endl;
    // Visibility is written with the same seven digits as in the JSON, so both reports show the
    // same number.
    out << u"Общие значения:"_s << Qt::endl
        << u"  FlightDate   «"_s << state.FlightDate << u"»"_s << Qt::endl
        << u"  CaptionMonth «"_s << state.CaptionMonth << u"»"_s << Qt::endl
        << u"  MaxAltitude  "_s << state.MaxAltitude.value() << Qt::endl
        << u"  CloudAmount  "_s << state.CloudAmount.value() << Qt::endl
        << u"  Visibility   "_s << QString::number(state.Visibility, 'g', 7) << Qt::endl
        << u"  DayNightMark «"_s << state.DayNightMark << u"»"_s << Qt::endl
        << u"  SeatMark     «"_s << state.SeatMark << u"»"_s << Qt::endl;
}

} // namespace skyledger::cli
