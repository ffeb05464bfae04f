#include "workbook/biff/XlsReader.h"

#include "base/BoundedFile.h"

#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/BiffRecordStream.h"
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsFormatReader.h"
#include "workbook/biff/XlsGlobalsReader.h"
#include "workbook/biff/XlsOtherStreams.h"
#include "workbook/biff/XlsReadContext.h"
#include "workbook/biff/XlsSheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

Error biff5Error() {
    return Error{u"Формат Excel 5.0/95 (BIFF5) и более старые форматы не поддерживаются. Откройте файл в "
                 u"Excel или LibreOffice и сохраните его как «Книга Excel 97–2003 (.xls)»."_s,
                 {}};
}

// Reads one workbook stream into the model: the globals, their formats, then the sheets.
class WorkbookStreamReader {
public:
    WorkbookStreamReader(QByteArrayView stream, bool salvage) : stream_(stream), problems_(salvage) {}

    ReadProblems& problems() { return problems_; }

    Result<Workbook> read() {
        BiffRecordStream records(stream_);
        if (records.atEnd()) return damaged(u"поток книги пуст"_s);
        const BiffRecord bof = records.next();
        if (bof.type != rec::Bof && bof.type != 0x0009 && bof.type != 0x0209 && bof.type != 0x0409)
            return damaged(u"поток книги не начинается с записи BOF"_s);
        if (bofVersion(bof) != BofVersion::Biff8) return biff5Error();
        if (bofSubstreamType(bof) != 0x0005)
            return damaged(u"первая часть книги — не общие сведения книги (BOF типа 0x%1)"_s.arg(
                uint(bofSubstreamType(bof)), 4, 16, QChar(u'0')));
        GlobalsReader globals(book_, formats_, problems_);
        if (auto error = globals.read(records)) return *error;
        globals_ = std::move(globals.globals());
        formats_.build(book_);
        readSheets();
        // Adding sheets moves sheet numbers held elsewhere in the model, so these come after the sheets.
        book_.activeSheet = std::clamp(globals_.activeSheet, 0, std::max(0, book_.sheetCount() - 1));
        book_.externSheets = std::move(globals_.externSheets);
        for (DefinedName& name : globals_.names) {
            if (name.sheetIndex >= book_.sheetCount()) name.sheetIndex = -1;
            book_.names.push_back(std::move(name));
        }
        return std::move(book_);
    }

private:
    void readSheets();
    void checkSheetEnd(const SheetEntry& entry, qsizetype end, const std::vector<quint32>& starts);
    std::optional<qsizetype> readSheet(const SheetEntry& entry);
    std::optional<qsizetype> keepWholeSubstream(Worksheet& sheet, const BiffRecord& bof,
                                                BiffRecordStream& records);

    QByteArrayView stream_;
    ReadProblems problems_;
    Workbook book_;
    FormatReader formats_;
    Globals globals_;
};

// Reads the sheets in tab order. Each sheet's records must end (with its EOF) exactly where the
// next sheet in the stream begins, and nothing but padding may follow the last one: a sheet that
// ends early or late lost its place in the stream somewhere.
void WorkbookStreamReader::readSheets() {
    std::vector<quint32> starts;
    for (const SheetEntry& entry : globals_.sheets)
        starts.push_back(entry.offset);
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        problems_.flaw(u"два листа указаны по одному смещению в потоке книги"_s);
    if (globals_.end && !starts.empty() && *globals_.end != starts.front())
        problems_.flaw(
            u"общие сведения книги кончаются на смещении %1, а первый лист начинается на смещении %2"_s
                .arg(*globals_.end)
                .arg(starts.front()));
    for (const SheetEntry& entry : globals_.sheets) {
        if (const std::optional<qsizetype> end = readSheet(entry)) checkSheetEnd(entry, *end, starts);
    }
}

void WorkbookStreamReader::checkSheetEnd(const SheetEntry& entry, qsizetype end,
                                         const std::vector<quint32>& starts) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
    if (next != starts.end()) {
        if (end != qsizetype(*next))
            problems_.flaw(u"лист «%1» кончается на смещении %2, а следующий лист начинается на смещении %3"_s
                               .arg(entry.name)
                               .arg(end)
                               .arg(*next));
    } else if (stream_.sliced(end).count('\0') != stream_.size() - end) {
        problems_.flaw(
            u"за последним листом в потоке книги лишние данные (%1)"_s.arg(sheetPlace(entry.name, end)));
    }
}

// Reads one sheet; returns where its records end, or nullopt when they could not be read to the end.
std::optional<qsizetype> WorkbookStreamReader::readSheet(const SheetEntry& entry) {
    Worksheet& sheet = book_.addSheet(entry.name);
    sheet.visibility = entry.state;
    sheet.sheetType = entry.type;
    if (entry.offset >= quint32(stream_.size())) {
        problems_.flaw(
            u"данные листа «%1» указаны по смещению %2, за концом потока книги (%3 байт)"_s.arg(entry.name)
                .arg(entry.offset)
                .arg(stream_.size()));
        return std::nullopt;
    }
    BiffRecordStream records(stream_, entry.offset);
    BiffRecord bof;
    try {
        bof = records.next();
    } catch (const BiffError& e) {
        problems_.flaw(u"%1 (%2)"_s.arg(e.detail(), sheetPlace(entry.name, entry.offset)));
        return std::nullopt;
    }
    if (bof.type != rec::Bof) {
        problems_.flaw(
            u"данные листа не начинаются с записи BOF (%1)"_s.arg(sheetPlace(entry.name, entry.offset)));
        return std::nullopt;
    }
    const quint16 kind = bofVersion(bof) == BofVersion::Biff8 ? bofSubstreamType(bof) : 0;
    if (entry.type != 0 || kind != 0x0010) return keepWholeSubstream(sheet, bof, records);
    return SheetReader(book_, sheet, formats_, globals_.sst, problems_).read(records);
}

// A chart sheet, a macro sheet or a BIFF5 sheet: every record from its BOF to its EOF, kept whole.
std::optional<qsizetype> WorkbookStreamReader::keepWholeSubstream(Worksheet& sheet, const BiffRecord& bof,
                                                                  BiffRecordStream& records) {
    auto keep = [&sheet](const BiffRecord& r) {
        sheet.records.push_back(
            RawRecord{r.type, QByteArray(r.data.data(), r.data.size()), anchor::WholeSubstream});
    };
    keep(bof);
    int depth = 1;
    while (depth > 0) {
        const std::optional<BiffRecord> r = nextSheetRecord(records, sheet.name, problems_);
        if (!r) {
            sheet.records.push_back(RawRecord{rec::Eof, {}, anchor::WholeSubstream});
            return std::nullopt;
        }
        keep(*r);
        if (r->type == rec::Bof)
            ++depth;
        else if (r->type == rec::Eof)
            --depth;
    }
    return records.pos();
}

} // namespace

namespace {

Error damagedFileError(const QString& problem) {
    return Error{u"Файл книги Excel повреждён: %1. Программа не сохраняет изменения поверх повреждённой "
                 u"книги, чтобы не потерять записанное в ней."_s.arg(problem),
                 {}};
}

// Reads the workbook in the container; with `problems` given, a damaged file is read as far as it
// can be and its problems are listed there instead of refusing it.
Result<Workbook> readStreams(CompoundFile& container, QStringList* problems) {
    const bool salvage = problems != nullptr;
    try {
        std::optional<QByteArray> stream = container.stream(u"Workbook"_s);
        if (!stream) stream = container.stream(u"Book"_s);
        if (!stream) {
            // Excel 5.0/95 keeps its data in "Book"; without either this is no Excel workbook.
            return Error{u"В файле нет книги Excel: это документ другой программы или повреждённый файл."_s,
                         u"нет потока Workbook или Book"_s};
        }
        WorkbookStreamReader reader(*stream, salvage);
        // A stream that had to be left out would be missing from the file written back.
        for (const CfbSkippedStream& skipped : container.skippedStreams()) {
            QString name = skipped.path; // "\x05SummaryInformation": the control character is not shown
            name.removeIf([](QChar c) { return c.unicode() < 0x20; });
            reader.problems().flaw(
                u"поток «%1» составного файла не читается: %2"_s.arg(name, skipped.detail));
        }
        Result<Workbook> book = reader.read();
        if (!book) return book;
        if (salvage) *problems = reader.problems().problems();
        // The other streams (document properties, a VBA project...) go back into the rewritten file.
        if (!container.rootClsid().isEmpty())
            book->records.push_back(otherStreamRecord(CfbEntry{QString(), true, {}, container.rootClsid()}));
        for (const CfbEntry& entry : container.entries()) {
            if (entry.path.compare(u"Workbook"_s, Qt::CaseInsensitive) == 0 ||
                entry.path.compare(u"Book"_s, Qt::CaseInsensitive) == 0)
                continue;
            book->records.push_back(otherStreamRecord(entry));
        }
        return book;
    } catch (const DamageFound& e) {
        return damagedFileError(e.text);
    } catch (const BiffError& e) {
        return damaged(e.detail());
    } catch (const std::bad_alloc&) {
        return damaged(u"не хватило памяти при чтении"_s);
    } catch (const std::exception& e) {
        return damaged(QString::fromUtf8(e.what()));
    }
}

Result<Workbook> readBook(QByteArray fileBytes, QStringList* problems) {
    std::optional<CompoundFile> container;
    try {
        Result<CompoundFile> read = CompoundFile::read(std::move(fileBytes));
        if (!read) return read.error();
        container = std::move(read.value());
    } catch (const std::bad_alloc&) {
        return damaged(u"не хватило памяти при чтении"_s);
    }
    return readStreams(*container, problems);
}
} // namespace

Error changedWhileReadError() {
    return Error{u"Файл книги изменила другая программа, пока он читался: прочитанное не годится. "
                 u"Повторите, когда она закончит запись."_s,
                 u"файл изменил длину во время чтения"_s};
}

Result<QByteArray> readWorkbookFile(const QString& path) {
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!info.exists() && !isReservedDeviceName(path))
        return Error{u"Не удаётся открыть файл книги «%1»: такого файла нет."_s.arg(name), {}};
    if (info.isDir()) return Error{u"«%1» — папка, а не файл книги."_s.arg(name), {}};
    if (!info.isFile())
        return Error{
            u"«%1» — не обычный файл (устройство, канал или сокет), книгу из него не прочитать."_s.arg(name),
            {}};
    if (info.size() > kMaxWorkbookFileBytes)
        return Error{
            u"Файл «%1» слишком велик для книги Excel 97–2003: %2 МБ, допустимо не больше %3 МБ."_s.arg(name)
                .arg(info.size() / (1024 * 1024))
                .arg(kMaxWorkbookFileBytes / (1024 * 1024)),
            {}};
    // A file that is shorter or longer than it was when measured is being written by another
    // program, and what was read of it is no workbook.
    Result<QByteArray> bytes = readBoundedFile(path, kMaxWorkbookFileBytes);
    if (!bytes)
        return Error{u"Не удаётся прочитать файл книги «%1»: %2"_s.arg(name, bytes.error().message),
                     bytes.error().detail};
    if (bytes->size() != info.size()) return changedWhileReadError();
    return bytes;
}

Result<Workbook> readWorkbook(QByteArray fileBytes) {
    return readBook(std::move(fileBytes), nullptr);
}

Result<Workbook> loadWorkbook(const QString& path) {
    Result<QByteArray> bytes = readWorkbookFile(path);
    if (!bytes) return bytes.error();
    return readBook(std::move(bytes.value()), nullptr);
}

Result<SalvagedWorkbook> salvageWorkbook(const QString& path) {
    Result<QByteArray> bytes = readWorkbookFile(path);
    if (!bytes) return bytes.error();
    QStringList problems;
    Result<Workbook> book = readBook(std::move(bytes.value()), &problems);
    if (!book) return book.error();
    return SalvagedWorkbook{std::move(book.value()), std::move(problems)};
}

} // namespace skyledger::xls
