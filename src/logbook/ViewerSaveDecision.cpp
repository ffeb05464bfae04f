/*
 * Settles the closing of an edited workbook by asking the pilot and, on Yes, running the caller's
 * save; the edited flag falls only once the edits are saved or dropped, so after Cancel or a
 * failed save the next close asks again.
 */
#include "logbook/ViewerSaveDecision.h"

using namespace Qt::StringLiterals;

namespace skyledger {

ViewerSaveDecision::Outcome ViewerSaveDecision::close(UserDialogs& dialogs, const QString& fileName,
                                                      const std::function<Status()>& save) {
    if (!edited_) return Outcome::Closed;
    const QString title = u"Аэротетрадь"_s;
    switch (dialogs.askYesNoCancel(title, u"Сохранить изменения в файле «%1»?"_s.arg(fileName),
                                   MessageIcon::Question)) {
    case YesNoCancel::Cancel:
        return Outcome::Cancelled;
    case YesNoCancel::No:
        edited_ = false;
        return Outcome::Discarded;
    case YesNoCancel::Yes:
        break;
    }
    // The caller's save does the writing; this class only reads its status.
    const Status saved = save();
    if (!saved) {
        dialogs.tell(title, u"Изменения не сохранены: %1"_s.arg(saved.error().text()), MessageIcon::Critical);
        return Outcome::SaveFailed;
    }
    edited_ = false;
    return Outcome::Saved;
}

} // namespace skyledger
