/*
 * Builds the reference view names from one table of aircraft types and words the errors for a
 * missing database or object. Functions that take a name apart first check it against that list,
 * so an unknown name gets an empty type and is quoted as it stands in messages.
 */
#include "reference/ReferenceErrors.h"

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {
// A view name is a prefix plus suffix; type is what the user reads. A new row adds two views, and
// the CSV import and export then expect two more files.
struct ViewType {
    const char16_t* suffix;
    const char16_t* type;
};
constexpr ViewType viewTypes[] = {{u"L39", u"Л-39"},   {u"Su24", u"Су-24"},   {u"Su25", u"Су-25"},
                                  {u"Su27", u"Су-27"}, {u"MiG29", u"МиГ-29"}, {u"MiG31", u"МиГ-31"}};
} // namespace

const QStringList& referenceViewNames() {
    // Built once, on the first call: two prefixes by six types make twelve names.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& v : viewTypes)
            list.append(u"Z_Time_Pod_"_s + QString::fromUtf16(v.suffix));
        for (const auto& v : viewTypes)
            list.append(u"Z_Time_Obl_"_s + QString::fromUtf16(v.suffix));
        return list;
    }();
    return names;
}

bool isReferenceViewName(const QString& name) {
    return referenceViewNames().contains(name);
}

bool isGridViewName(const QString& name) {
    return isReferenceViewName(name) && name.startsWith(u"Z_Time_Obl_");
}

QString aircraftTypeOfViewName(const QString& name) {
    if (!isReferenceViewName(name)) return {};
    // Both prefixes are 11 characters long, so "Z_Time_Obl_Su27" leaves "Su27", which gives
    // "Су-27".
    const QString suffix = name.mid(11);
    for (const auto& v : viewTypes)
        if (suffix == QString::fromUtf16(v.suffix)) return QString::fromUtf16(v.type);
    return {};
}

QString referenceTableSubject(const QString& name) {
    const QString type = aircraftTypeOfViewName(name);
    if (type.isEmpty()) return u"«"_s + name + u"»"_s;
    return (isGridViewName(name) ? u"времени в облаках "_s : u"времени под облаками "_s) + type;
}

Error missingDatabaseError(const QString& path) {
    return Error{u"Не найден файл базы данных «"_s + path + u"»"_s, {}, vb::DatabaseFileNotFound};
}

Error missingObjectError(const QString& name) {
    // The pilot reads what is missing; whoever mends the database needs the view's own name too.
    if (!aircraftTypeOfViewName(name).isEmpty())
        return Error{u"Не найдена таблица "_s + referenceTableSubject(name) + u" (запрос «"_s + name +
                         u"» в базе данных)"_s,
                     {},
                     vb::ObjectNotFound};
    return Error{u"Не найдена таблица или запрос «"_s + name + u"»"_s, {}, vb::ObjectNotFound};
}

} // namespace skyledger
