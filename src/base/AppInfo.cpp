/*
 * Gives the program its title, its version text joined from the three numbers in Version.h, and
 * the names of its files.
 */
#include "base/AppInfo.h"

#include "Version.h"

using namespace Qt::StringLiterals;

namespace skyledger {

QString applicationTitle() {
    return u"Аэротетрадь"_s;
}

QString versionText() {
    return QString::number(version::Major) + u'.' + QString::number(version::Minor) + u'.' +
           QString::number(version::Revision);
}

QString logbookFileName() {
    return u"Skyledger.xls"_s;
}
QString helpFolderName() {
    return u"Help"_s;
}

} // namespace skyledger
