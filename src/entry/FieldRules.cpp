#include "entry/FieldRules.h"

#include "base/LeadingNumber.h"
#include "base/VbValue.h"
#include "reference/ReferenceErrors.h"

#include <QVarLengthArray>

#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// How a field's text becomes its number.
enum class Reading {
    Leading, // the number at its start, as the calculation reads it
    Strict,  // the whole text, as the recording reads it
};

// Which heights a field holds.
enum class Height {
    None,
    Flown, // held to the type's ceiling
    Cloud, // weather: a layer above the ceiling is real and only means the flight stayed below it
};

struct FieldRule {
    QString name;
    QString EntryForm::*text; // where the form keeps the field's text
    QString caption;
    Reading reading;
    bool whole;                 // a count: fractions refused
    std::optional<double> most; // the largest value the field means
    Height height = Height::None;
    bool sixteenBits = true; // held by the calculation as a 16-bit integer
    bool required = false;   // "Считать" cannot do without it
    bool atLeastOne = false; // 0 means nothing to record
};

const QList<FieldRule>& fieldRules() {
    // One rule a line, as a table reads.
    // clang-format off
    static const QList<FieldRule> rules = {
        {u"txtTpolChas"_s, &EntryForm::txtTpolChas, u"Налёт, ч"_s, Reading::Strict, true, {}, Height::None, true, true},
        {u"txtTpolMin"_s, &EntryForm::txtTpolMin, u"Налёт, мин"_s, Reading::Strict, true, {}, Height::None, true, true},
        {u"txtBal"_s, &EntryForm::txtBal, u"Облачность, баллов"_s, Reading::Leading, false, 10.0},
        {u"txtHn"_s, &EntryForm::txtHn, u"Нижняя граница облаков (Нн), м"_s, Reading::Leading, false, {}, Height::Cloud},
        {u"txtHv"_s, &EntryForm::txtHv, u"Верхняя граница облаков (Нв), м"_s, Reading::Leading, false, {}, Height::Cloud},
        {u"txtVidKm"_s, &EntryForm::txtVidKm, u"Видимость, км"_s, Reading::Leading, false, {}, Height::None, false},
        {u"txtVidSm"_s, &EntryForm::txtVidSm, u"Видимость, десятые км"_s, Reading::Leading, false, {}, Height::None, false},
        {u"txtShtorkaZ"_s, &EntryForm::txtShtorkaZ, u"Высота закрытия шторки, м"_s, Reading::Leading, false, {}, Height::Flown},
        {u"txtShtorkaO"_s, &EntryForm::txtShtorkaO, u"Высота открытия шторки, м"_s, Reading::Leading, false, {}, Height::Flown},
        {u"txtHpol"_s, &EntryForm::txtHpol, u"Высота полёта макс., м"_s, Reading::Leading, false, {}, Height::Flown},
        {u"txtHmin"_s, &EntryForm::txtHmin, u"Высота полёта мин., м"_s, Reading::Strict, false, {}, Height::Flown},
        {u"txtPol"_s, &EntryForm::txtPol, u"Полётов"_s, Reading::Strict, true, {}, Height::None, true, false, true},
        {u"txtZah"_s, &EntryForm::txtZah, u"Заходов с системой"_s, Reading::Strict, true, {}},
        {u"txtPos"_s, &EntryForm::txtPos, u"Посадок с системой"_s, Reading::Strict, true, {}},
        {u"txtUpr"_s, &EntryForm::txtUpr, u"№ упр."_s, Reading::Strict, true, {}},
        {u"txtVzl"_s, &EntryForm::txtVzl, u"Взлётов при минимуме"_s, Reading::Strict, true, {}},
    };
    // clang-format on
    return rules;
}

// The position of a field's rule in fieldRules().
qsizetype ruleIndex(const QString& name) {
    const QList<FieldRule>& rules = fieldRules();
    for (qsizetype i = 0; i < rules.size(); ++i)
        if (rules.at(i).name == name) return i;
    Q_UNREACHABLE();
}

QString numberText(double v) {
    return QString::number(v, 'g', 15);
}

FieldFault fault(const FieldRule& rule, const QString& problem) {
    return {rule.name, u"Поле «"_s + rule.caption + u"»: "_s + problem + u"."_s};
}

// The number of a field's text as the rule reads it, or the fault of a text that holds none.
std::variant<double, FieldFault> numberOf(const FieldRule& rule, const QString& text) {
    if (rule.reading == Reading::Leading) {
        const auto number = leadingNumberValue(text);
        if (!number) return fault(rule, quotedInput(text) + u" не начинается с числа"_s);
        if (!std::isfinite(*number))
            return fault(rule, u"число "_s + quotedInput(text) + u" слишком велико"_s);
        return *number;
    }
    if (const auto number = strictNumber(text)) return *number;
    QString s = text.trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A number too large for a double reads as infinite; "inf" and "nan" spelt out are no numbers.
    if (!ok && std::isinf(v)) return fault(rule, u"число "_s + quotedInput(text) + u" слишком велико"_s);
    return fault(rule, quotedInput(text) + u" — не число"_s);
}

} // namespace

QString quotedInput(const QString& text) {
    constexpr qsizetype kShown = 40;
    return u"«"_s + (text.size() > kShown ? text.left(kShown) + u"…"_s : text) + u"»"_s;
}

Result<std::optional<TypeCeiling>> typeCeiling(const EntryForm& form, ReferenceTables& tables) {
    const int position = form.cboTyp.listIndex;
    if (position < 0 || position >= form.cboTyp.items.size()) return std::optional<TypeCeiling>{};
    const QString table = referenceViewNames().at(position);
    const auto records = tables.records(table);
    if (!records) return records.error();
    std::optional<double> top;
    for (const auto& record : records.value())
        if (!record.isEmpty() && (!top || record.first() > *top)) top = record.first();
    if (!top) return std::optional<TypeCeiling>{};
    return std::optional<TypeCeiling>{
        TypeCeiling{static_cast<int>(roundHalfEven(*top)), form.cboTyp.items.at(position), table}};
}

QList<FieldFault> checkEntryFields(const EntryForm& form, const std::optional<TypeCeiling>& ceiling) {
    QList<FieldFault> faults;
    const QList<FieldRule>& rules = fieldRules();
    // The numbers of the fields that passed, by the position of their rule.
    QVarLengthArray<std::optional<double>, 16> values(rules.size());
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const FieldRule& rule = rules.at(i);
        const QString& text = form.*rule.text;
        if (text.trimmed().isEmpty()) {
            if (rule.required) faults.append(fault(rule, u"не заполнено"_s));
            continue;
        }
        const auto read = numberOf(rule, text);
        if (const auto* f = std::get_if<FieldFault>(&read)) {
            faults.append(*f);
            continue;
        }
        const double v = std::get<double>(read);
        if (v < 0) {
            faults.append(fault(rule, quotedInput(text) + u" — отрицательное число, а нужно 0 или больше"_s));
        } else if (rule.atLeastOne && v == 0) {
            faults.append(fault(rule, u"0 — записывается хотя бы один полёт"_s));
        } else if (rule.whole && v != std::floor(v)) {
            faults.append(fault(rule, quotedInput(text) + u" — не целое число"_s));
        } else if (rule.most && v > *rule.most) {
            faults.append(fault(rule, numberText(v) + u" больше "_s + numberText(*rule.most)));
        } else if (rule.height == Height::Flown && ceiling && roundHalfEven(v) > ceiling->metres) {
            faults.append(fault(rule, numberText(v) + u" м выше потолка "_s + ceiling->type + u" — "_s +
                                          QString::number(ceiling->metres) + u" м по таблице "_s +
                                          referenceTableSubject(ceiling->table)));
        } else if (rule.sixteenBits && roundHalfEven(v) > 32767) {
            faults.append(
                fault(rule, u"число "_s + numberText(v) + u" больше 32767, наибольшего для расчёта"_s));
        } else {
            values[i] = v;
        }
    }

    // A pair of fields whose low value is above their high one: the fault goes to the low field.
    const auto checkOrder = [&](const QString& lowName, const QString& highName, const QString& lowWhat,
                                const QString& highWhat, bool zeroHighMeansNone) {
        const auto& low = values[ruleIndex(lowName)];
        const auto& high = values[ruleIndex(highName)];
        if (!low || !high || *low <= *high) return;
        if (zeroHighMeansNone && roundHalfEven(*high) == 0) return;
        faults.append(fault(rules.at(ruleIndex(lowName)), lowWhat + numberText(*low) + u" м выше "_s +
                                                              highWhat + numberText(*high) + u" м"_s));
    };
    checkOrder(u"txtHmin"_s, u"txtHpol"_s, u"минимальная высота "_s, u"максимальной "_s, false);

    // The hood is flown with both heights; one of them alone would be dropped without a word.
    const auto checkHoodPair = [&](const QString& givenName, const QString& missingName) {
        const FieldRule& given = rules.at(ruleIndex(givenName));
        const FieldRule& missing = rules.at(ruleIndex(missingName));
        const auto& height = values[ruleIndex(givenName)];
        const auto& other = values[ruleIndex(missingName)];
        const bool otherMissing =
            (form.*missing.text).trimmed().isEmpty() || (other && roundHalfEven(*other) == 0);
        if (!height || roundHalfEven(*height) == 0 || !otherMissing) return;
        faults.append(fault(given, numberText(*height) + u" м, а «"_s + missing.caption +
                                       u"» не введена; введите обе высоты или ни одной"_s));
    };
    checkHoodPair(u"txtShtorkaZ"_s, u"txtShtorkaO"_s);
    checkHoodPair(u"txtShtorkaO"_s, u"txtShtorkaZ"_s);
    // A top of 0 is no top given, as the calculation reads it.
    checkOrder(u"txtHn"_s, u"txtHv"_s, u"нижняя граница облаков "_s, u"верхней "_s, true);

    if (!form.cboSys.text.isEmpty() && !form.cboSys.items.contains(form.cboSys.text))
        faults.append({u"cboSys"_s, u"Поле «Система»: "_s + quotedInput(form.cboSys.text) +
                                        u" не из списка: "_s + form.cboSys.items.join(u", "_s) + u"."_s});
    return faults;
}

UserMessage fieldFaultMessage(const QList<FieldFault>& faults) {
    QStringList lines;
    for (const FieldFault& f : faults)
        lines.append(f.message);
    lines.append(u"Исправьте и снова нажмите Считать."_s);
    return {u"Проверка данных"_s, lines.join(u'\n'), MessageIcon::Exclamation};
}

Result<std::optional<UserMessage>> checkEntryFields(const EntryForm& form, ReferenceTables& tables) {
    std::optional<TypeCeiling> ceiling;
    bool heightGiven = false;
    for (const FieldRule& rule : fieldRules())
        if (rule.height == Height::Flown && !(form.*rule.text).trimmed().isEmpty()) heightGiven = true;
    if (heightGiven) {
        auto read = typeCeiling(form, tables);
        if (!read) return read.error();
        ceiling = read.value();
    }
    const QList<FieldFault> faults = checkEntryFields(form, ceiling);
    if (faults.isEmpty()) return std::optional<UserMessage>{};
    return std::optional<UserMessage>{fieldFaultMessage(faults)};
}

} // namespace skyledger
