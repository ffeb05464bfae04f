/*
 * Plays the user's part in a dialog from lists of answers filled in beforehand. Each kind of
 * question takes its answer from the front of its own list, so the lists run down independently of
 * each other. The exchange is then appended to the one shared transcript with the answer given,
 * which keeps the records in call order.
 */
#include "base/UserDialogs.h"

using namespace Qt::StringLiterals;

namespace skyledger {

QString iconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return u"none"_s;
    case MessageIcon::Information:
        return u"information"_s;
    case MessageIcon::Question:
        return u"question"_s;
    case MessageIcon::Exclamation:
        return u"exclamation"_s;
    case MessageIcon::Critical:
        return u"critical"_s;
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // missing icon. This return covers values outside the enumerators.
    return u"none"_s;
}

void ScriptedDialogs::tell(const QString& title, const QString& text, MessageIcon icon) {
    records.append({DialogRecord::Kind::Message, title, text, icon, {}});
}

bool ScriptedDialogs::askYesNo(const QString& title, const QString& text, MessageIcon icon) {
    // With the list {true} the first question gets true and the second false.
    const bool answer = yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    records.append({DialogRecord::Kind::Question, title, text, icon, answer ? u"yes"_s : u"no"_s});
    return answer;
}

// The default text is ignored: with no answer left the result is empty even if the caller offered
// a default.
QString ScriptedDialogs::askText(const QString& title, const QString& prompt, const QString&) {
    const QString answer = textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    records.append({DialogRecord::Kind::Input, title, prompt, MessageIcon::None, answer});
    return answer;
}

YesNoCancel ScriptedDialogs::askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) {
    const YesNoCancel answer =
        yesNoCancelAnswers.isEmpty() ? YesNoCancel::Cancel : yesNoCancelAnswers.takeFirst();
    const QString said = answer == YesNoCancel::Yes  ? u"yes"_s
                         : answer == YesNoCancel::No ? u"no"_s
                                                     : u"cancel"_s;
    records.append({DialogRecord::Kind::Question, title, text, icon, said});
    return answer;
}

QList<DialogRecord> ScriptedDialogs::messages() const {
    QList<DialogRecord> out;
    for (const auto& r : records)
        if (r.kind == DialogRecord::Kind::Message) out.append(r);
    return out;
}

} // namespace skyledger
