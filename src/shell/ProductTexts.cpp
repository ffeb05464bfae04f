/*
 * Returns the fixed notices as literals and builds the version and platform lines from
 * versionText() and the platform and Qt macros.
 */
#include "shell/ProductTexts.h"

#include "base/AppInfo.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace skyledger {

QString makerName() {
    return u"Мастерская лётного учёта"_s;
}

QString copyrightText() {
    return u"© 2004–2026 Мастерская лётного учёта"_s;
}

QString usageNotice() {
    return u"Программа предназначена для личного учёта налёта лётчика. Замечания и предложения "
           u"направляйте по адресу skyledger@example.org"_s;
}

QString rightsNotice() {
    return u"Программа распространяется «как есть», без каких-либо гарантий. Итоги налёта, "
           u"рассчитанные программой, сверяйте с официальными документами части. "
           u"Новые версии и сведения о программе:"_s;
}

QString productWebAddress() {
    return u"https://skyledger.example.org/"_s;
}

QString splashVersionText() {
    return u"Version "_s + versionText();
}

QString aboutVersionText() {
    return u"Версия   "_s + versionText();
}

// On the three named systems the name is fixed at compile time; elsewhere QSysInfo is asked at run
// time. The Qt number is the major version the program was built with, so a Linux build with Qt 6
// gives "Linux, Qt 6".
QString platformText() {
#if defined(Q_OS_LINUX)
    const QString system = u"Linux"_s;
#elif defined(Q_OS_WIN)
    const QString system = u"Windows"_s;
#elif defined(Q_OS_MACOS)
    const QString system = u"macOS"_s;
#else
    const QString system = QSysInfo::productType();
#endif
    return system + u", Qt "_s + QString::number(QT_VERSION_MAJOR);
}

} // namespace skyledger
