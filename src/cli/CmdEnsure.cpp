/*
 * Runs ensureLogbook with dialog and progress objects that keep what they are told, then reports
 * those records. With JSON the messages, progress values and statuses go out as one object;
 * otherwise a single line says whether the logbook was created or found. The run function is
 * reached through the Command value that ensureCommand returns.
 */
#include "cli/CliCommands.h"

#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/EnsureLogbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

QJsonArray messagesJson(const ScriptedDialogs& dialogs) {
    QJsonArray out;
    for (const DialogRecord& m : dialogs.messages())
        out.append(QJsonObject{{u"title"_s, m.title}, {u"text"_s, m.text}, {u"icon"_s, iconName(m.icon)}});
    return out;
}

// Creates the logbook in the program folder when it is missing and says what happened.
int runEnsure(CliContext& ctx, const CommandLine&) {
    SharedState state;
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    RecordingMainWindow mainWindow;
    const Result<EnsuredLogbook> result = ensureLogbook(ctx.programDir, state, dialogs, progress, mainWindow);

    if (ctx.json) {
        QJsonArray values;
        for (int v : std::as_const(progress.values))
            values.append(v);
        // On failure created is false and path is null. The ok() tests come first because result->
        // may only be read when the call succeeded.
        QJsonObject object{
            {u"created"_s, result.ok() && result->created},
            {u"path"_s, result.ok() ? QJsonValue(result->path) : QJsonValue()},
            {u"messages"_s, messagesJson(dialogs)},
            {u"progress"_s, values},
            {u"statuses"_s, QJsonArray::fromStringList(progress.statuses)},
        };
        if (!result.ok()) object.insert(u"error"_s, result.error().text());
        ctx.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    } else if (result.ok()) {
        ctx.out << (result->created ? u"Аэротетрадь создана: "_s : u"Аэротетрадь уже есть: "_s)
                << result->path << Qt::endl;
    }
    // Shared by both output modes: a JSON caller gets the reason in the object and again on the
    // error stream, while a text caller finds it here only.
    if (!result.ok()) {
        ctx.err << result.error().text() << Qt::endl;
        return ExitRefused;
    }
    return ExitOk;
}

} // namespace

Command ensureCommand() {
    return {.name = u"ensure"_s, .summary = u"создать аэротетрадь, если её нет"_s, .run = runEnsure};
}

} // namespace skyledger::cli
