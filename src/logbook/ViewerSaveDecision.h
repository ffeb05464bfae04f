#pragma once

#include "base/Result.h"
#include "base/UserDialogs.h"

#include <QString>

#include <functional>

namespace skyledger {

// Whether the logbook shown in the viewer has unsaved edits, and what closing the viewer does with
// them: without edits it just closes; with edits the pilot is asked whether to save them. Yes saves
// (a failed save is shown and the viewer stays open, so nothing typed is lost), No drops them,
// Cancel keeps the viewer open.
class ViewerSaveDecision {
public:
    enum class Outcome { Closed, Saved, Discarded, Cancelled, SaveFailed };

    void markEdited() { edited_ = true; }
    void markSaved() { edited_ = false; }
    bool isEdited() const { return edited_; }

    // Decides the close of the file `fileName`; `save` writes the workbook.
    Outcome close(UserDialogs& dialogs, const QString& fileName, const std::function<Status()>& save);

    // Whether the viewer goes away after that outcome.
    static bool closes(Outcome outcome) {
        return outcome != Outcome::Cancelled && outcome != Outcome::SaveFailed;
    }

private:
    bool edited_ = false;
};

} // namespace skyledger
