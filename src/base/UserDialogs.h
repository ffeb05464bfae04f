#pragma once

#include <QList>
#include <QString>

namespace skyledger {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };

QString iconName(MessageIcon icon); // "none", "information", ... as the CLI prints them

// A message for the user: what a refusal carries back to its caller and the dialogs show.
struct UserMessage {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
};

// The answer to a question with Yes, No and Cancel.
enum class YesNoCancel { Yes, No, Cancel };

// The questions and messages a procedure puts to the user. The GUI answers with message and
// input boxes; the CLI and the tests answer from a script and record what was said.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A message with an OK button.
    virtual void tell(const QString& title, const QString& text, MessageIcon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text, MessageIcon icon) = 0;
    // An input box; Cancel gives the empty text.
    virtual QString askText(const QString& title, const QString& prompt, const QString& defaultText) = 0;
    // A question with Yes, No and Cancel ("save the changes?"). Every answerer says how it answers
    // it: a wrapper that forwarded only askYesNo would turn Cancel into No and lose the choice.
    virtual YesNoCancel askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) = 0;

    // Shows a message built elsewhere.
    void show(const UserMessage& message) { tell(message.title, message.text, message.icon); }
};

// One exchange with the user, as recorded by ScriptedDialogs.
struct DialogRecord {
    enum class Kind { Message, Question, Input } kind = Kind::Message;
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    QString answer; // "yes"/"no" ("cancel") for questions, the text given for inputs
};

// Answers from a script: yes/no answers and input texts are taken in order; when a script runs
// out, questions are answered No and inputs cancelled; a Yes/No/Cancel question is cancelled, which
// loses nothing. Everything said is recorded.
class ScriptedDialogs : public UserDialogs {
public:
    QList<bool> yesNoAnswers;
    QList<QString> textAnswers;
    QList<YesNoCancel> yesNoCancelAnswers;
    QList<DialogRecord> records;

    void tell(const QString& title, const QString& text, MessageIcon icon) override;
    bool askYesNo(const QString& title, const QString& text, MessageIcon icon) override;
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override;
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) override;

    // Only the messages (not questions or inputs), in the order shown.
    QList<DialogRecord> messages() const;
};

} // namespace skyledger
