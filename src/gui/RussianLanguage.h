#pragma once

namespace skyledger {

// Puts Qt's own texts into Russian like every text of the program: the standard buttons and
// dialogs through Qt's translations (qtbase_ru from the system's Qt translations folder) and
// dates, numbers and month names through the Russian locale. Returns false when Qt's
// translation file is missing; the program's own texts are Russian regardless.
bool useRussianLanguage();

} // namespace skyledger
