#include "base/CsvFile.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

Error fileError(const QString& file, int line, const QString& what) {
    return {u"Файл «"_s + file + u"», строка "_s + QString::number(line) + u": "_s + what, {}};
}

} // namespace

Result<QList<CsvRecord>> parseCsv(const QString& text, const QString& file, QChar separator,
                                  qsizetype stopAfter) {
    QList<CsvRecord> records;
    CsvRecord current;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field was quoted (so it is not blank)
    bool lineHasData = false;
    int line = 1;
    current.line = 1;
    // `field` is a buffer used again for every field: each field kept costs one allocation, an empty
    // one none (a file of 20,000 lines has half a million fields).
    qsizetype fieldsPerLine = 0;
    auto endField = [&] {
        const QStringView kept = wasQuoted ? QStringView(field) : QStringView(field).trimmed();
        current.fields.append(kept.isEmpty() ? QString() : kept.toString());
        field.resize(0);
        wasQuoted = false;
    };
    auto endRecord = [&] {
        if (lineHasData || !current.fields.isEmpty() || wasQuoted) {
            endField();
            fieldsPerLine = current.fields.size();
            records.append(std::move(current));
        }
        current = CsvRecord{line + 1, {}};
        current.fields.reserve(fieldsPerLine);
        field.resize(0);
        wasQuoted = false;
        lineHasData = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes is kept as it is, CR LF and a lone CR counted once.
                if (ch == u'\n' || (ch == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))) ++line;
                field += ch;
            }
            continue;
        }
        if (ch == u'"') {
            if (!QStringView(field).trimmed().isEmpty() || wasQuoted)
                return fileError(file, line, u"кавычка внутри поля без кавычек"_s);
            field.resize(0);
            quoted = true;
            wasQuoted = true;
            lineHasData = true;
        } else if (ch == separator) {
            endField();
            lineHasData = true;
        } else if (ch == u'\n' || ch == u'\r') {
            // Lines end in LF, CR LF or (old Mac programs) a lone CR.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endRecord();
            ++line;
            if (stopAfter >= 0 && records.size() > stopAfter) return records;
        } else {
            if (wasQuoted) {
                if (!ch.isSpace()) return fileError(file, line, u"текст после закрывающей кавычки"_s);
                continue;
            }
            field += ch;
            if (!ch.isSpace()) lineHasData = true;
        }
    }
    if (quoted) return fileError(file, current.line, u"не закрыта кавычка"_s);
    endRecord();
    return records;
}

Result<QList<CsvRecord>> readCsvBytes(QByteArray bytes, const QString& name, qsizetype stopAfter) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3); // spreadsheet programs start UTF-8 with a mark
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return Error{u"Файл «"_s + name + u"» не в кодировке UTF-8"_s, {}};
    // Spreadsheet programs set to a locale with a decimal comma save CSV with semicolons; the first
    // line tells which separator the file uses (numbers may then carry a decimal comma).
    const QString firstLine = text.left(text.indexOf(QRegularExpression(u"[\r\n]"_s)));
    const QChar separator = firstLine.contains(u';') && !firstLine.contains(u',') ? u';' : u',';
    return parseCsv(text, name, separator, stopAfter);
}

} // namespace skyledger
