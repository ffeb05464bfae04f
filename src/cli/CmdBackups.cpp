/*
 * Lists the logbook's backup copies, restores one by its ID and takes back the last write. The
 * work on files is done by the logbook functions; the code here picks the operation from the words
 * and reports the outcome as text or as indented JSON. Failures of a restore or an undo leave
 * through refuse(), wrong words through the command line's own refusal.
 */
#include "cli/CliCommands.h"

#include "base/AppInfo.h"
#include "logbook/BackupRestore.h"
#include "logbook/LogbookFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

// Listing, restoring and undoing all take the path from here, so --dir moves them together to the
// same logbook.
QString logbookPath(const CliContext& ctx) {
    return logbookFilePath(ctx.programDir, logbookFileName());
}

// With --json the reason goes out twice: as an object with `error` on the output stream, so its
// reader gets JSON for a failure too, and as plain text on the error stream.
int refuse(CliContext& ctx, const Error& error) {
    if (ctx.json)
        ctx.out << QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"error"_s, error.text()}}).toJson(QJsonDocument::Indented));
    ctx.err << error.text() << Qt::endl;
    return ExitRefused;
}

void printJson(CliContext& ctx, const QJsonObject& object) {
    ctx.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

int listBackups(CliContext& ctx) {
    const QList<BackupListing> backups = describeBackups(logbookPath(ctx));
    if (ctx.json) {
        QJsonArray list;
        // Each entry has the same keys. What is not known is written as JSON null, which a default
        // QJsonValue is, so a null `flights` differs from a count of 0.
        for (const BackupListing& b : backups)
            list.append(QJsonObject{
                {u"id"_s, b.backup.id},
                {u"time"_s, b.backup.time.toString(u"yyyy-MM-ddTHH:mm:ss"_s)},
                {u"before"_s,
                 b.backup.before.text().isEmpty() ? QJsonValue() : QJsonValue(b.backup.before.text())},
                {u"flights"_s, b.flights ? QJsonValue(*b.flights) : QJsonValue()},
                {u"last_flight"_s, b.lastFlight.isEmpty() ? QJsonValue() : QJsonValue(b.lastFlight)},
                {u"bytes"_s, b.backup.bytes},
            });
        printJson(ctx, QJsonObject{{u"backups"_s, list}});
        return ExitOk;
    }
    // Only the text form has a message for an empty list; with --json the function has already
    // returned an empty `backups` array.
    if (backups.isEmpty()) {
        ctx.out << u"Резервных копий нет (папка "_s
                << QDir::toNativeSeparators(backupFolder(logbookPath(ctx))) << u")."_s << Qt::endl;
        return ExitOk;
    }
    for (const BackupListing& b : backups) {
        // `flights` is tested for being present, not for being nonzero: a copy with no flights
        // prints 0, and only a missing count prints as unreadable.
        ctx.out << b.backup.id << u"  "_s << b.backup.time.toString(u"dd.MM.yyyy HH:mm:ss"_s)
                << u"  перед: "_s << (b.backup.before.text().isEmpty() ? u"—"_s : b.backup.before.text())
                << u"  полётов: "_s << (b.flights ? QString::number(*b.flights) : u"не читается"_s)
                << u"  последний: "_s << (b.lastFlight.isEmpty() ? u"—"_s : b.lastFlight) << u"  байт: "_s
                << b.backup.bytes << Qt::endl;
    }
    return ExitOk;
}

// The copies kept before each write, newest first; with restore ID, puts one back.
int runBackups(CliContext& ctx, const CommandLine& line) {
    const QStringList args = line.arguments();
    if (args.isEmpty()) return listBackups(ctx);
    // The limit of two words in the declaration still lets through `restore` without an ID, or two
    // words that start with something else, so both are checked here.
    if (args.size() != 2 || args[0] != u"restore")
        return line.refuseArguments(ctx, u"Нужно: backups или backups restore ID"_s);
    const auto restored = restoreBackup(logbookPath(ctx), args[1]);
    if (!restored) return refuse(ctx, restored.error());
    // Refers into `restored`, which must live as long as `kept` is used. An empty optional means
    // there is no copy of the previous logbook to name: JSON then has null, and the text leaves
    // the sentence out.
    const std::optional<QString>& kept = restored.value();
    if (ctx.json) {
        printJson(ctx, QJsonObject{{u"restored"_s,
                                    QJsonObject{{u"backup"_s, args[1]},
                                                {u"kept"_s, kept ? QJsonValue(*kept) : QJsonValue()}}}});
    } else {
        ctx.out << u"Восстановлена резервная копия "_s << args[1] << u"."_s;
        if (kept) ctx.out << u" Прежняя аэротетрадь сохранена как копия "_s << *kept << u"."_s;
        ctx.out << Qt::endl;
    }
    return ExitOk;
}

// Takes back the last write of this program while the logbook is still what it wrote.
int runUndo(CliContext& ctx, const CommandLine&) {
    const auto undone = undoLastWrite(logbookPath(ctx));
    if (!undone) return refuse(ctx, undone.error());
    if (ctx.json)
        printJson(ctx, QJsonObject{{u"undone"_s, QJsonObject{{u"backup"_s, undone.value()}}}});
    else
        ctx.out << u"Последняя запись отменена: восстановлена копия "_s << undone.value() << u"."_s
                << Qt::endl;
    return ExitOk;
}

} // namespace

// `restore` and the ID are two words on the command line though the help shows them as one entry,
// hence the maximum of 2.
Command backupsCommand() {
    return {.name = u"backups"_s,
            .synopsis = u"[restore ID]"_s,
            .summary = u"резервные копии аэротетради; вернуть копию"_s,
            .arguments = {{u"restore ID"_s, u"вернуть копию ID (прежняя аэротетрадь сохраняется копией)"_s}},
            .maxArguments = 2,
            .run = runBackups};
}

Command undoCommand() {
    return {.name = u"undo"_s, .summary = u"отменить последнюю запись в аэротетрадь"_s, .run = runUndo};
}

} // namespace skyledger::cli
