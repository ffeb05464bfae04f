#include "gui/RussianLanguage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Texts of Qt's file dialog that the system's qtbase_ru catalogue lacks (their context was
// renamed in Qt 6): the type column of the file list.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", u"Папка"_s}, {"Drive", u"Диск"_s}, {"Alias", u"Ссылка"_s}, {"Shortcut", u"Ярлык"_s}};
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

bool useRussianLanguage() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(russian, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace skyledger
