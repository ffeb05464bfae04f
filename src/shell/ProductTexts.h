#pragma once

#include <QString>

namespace skyledger {

// The maker, copyright and notice lines of the splash and the about box, and the product's web
// address, kept together so the two windows always agree.
QString makerName();
QString copyrightText();
QString usageNotice();  // the splash's notice, with a contact address
QString rightsNotice(); // the about box's notice, ending with a lead-in to the web link
QString productWebAddress();
// "Version 1.1.35" on the splash and "Версия   1.1.35" in the about box.
QString splashVersionText();
QString aboutVersionText();
// The splash's platform line: the system and the toolkit the program runs on.
QString platformText();

} // namespace skyledger
