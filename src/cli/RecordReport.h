#pragma once

#include "cli/Cli.h"
#include "logbook/RecordFlight.h"

#include <QJsonObject>

namespace skyledger {
class UserDialogs;
struct SharedState;
} // namespace skyledger

namespace skyledger::cli {

// {"sheet": "Лист1", "first_row": 9, "caption_row": 7}, caption_row null when no caption was written.
QJsonObject recordedFlightJson(const RecordedFlight& recorded);

// Success when the logbook is in the program folder; otherwise tells the user to create it first
// and returns that refusal.
Status ensureLogbookForCli(const CliContext& ctx, const SharedState& state, UserDialogs& dialogs);

} // namespace skyledger::cli
