#include "workbook/biff/CompoundFile.h"

#include "workbook/biff/CompoundFileFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

using namespace cfb;

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint64 u64(const char* p) {
    return qFromLittleEndian<quint64>(p);
}

QString sectorText(quint32 sector) {
    switch (sector) {
    case kFreeSector:
        return u"FREESECT"_s;
    case kEndOfChain:
        return u"ENDOFCHAIN"_s;
    case kFatSector:
        return u"FATSECT"_s;
    case kDifatSector:
        return u"DIFSECT"_s;
    default:
        return QString::number(sector);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

enum class FaultKind { NotCompoundFile, Truncated, Damaged };

// Thrown inside the reader and turned into an Error at its entry point.
struct Fault {
    FaultKind kind;
    QString detail;
};

[[noreturn]] void damaged(const QString& detail) {
    throw Fault{FaultKind::Damaged, detail};
}
[[noreturn]] void truncated(const QString& detail) {
    throw Fault{FaultKind::Truncated, detail};
}

struct DirEntry {
    QString name;
    EntryType type = EntryType::Unallocated;
    quint32 left = kNoStream;
    quint32 right = kNoStream;
    quint32 child = kNoStream;
    QByteArray clsid;
    quint32 start = 0;
    quint64 size = 0;
};

// Tracks which chain owns each sector, so that a chain running into itself (a cycle) or into
// another chain (a cross-link) is caught instead of being followed forever or read twice.
class SectorClaims {
public:
    void reset(qsizetype count) { owner_.assign(size_t(count), -1); }
    // Starts a chain called `name` in messages and returns its number.
    int newChain(const QString& name) {
        names_.push_back(name);
        lastChain_.clear();
        return int(names_.size()) - 1;
    }
    void claim(quint32 sector, int chain, const QString& unit) {
        int& owner = owner_[sector];
        if (owner == chain)
            damaged(u"цепочка «%1» замкнута в кольцо: %2 %3 встречается в ней дважды"_s
                        .arg(names_[size_t(chain)], unit)
                        .arg(sector));
        if (owner >= 0)
            damaged(u"%1 %2 занят одновременно цепочками «%3» и «%4»"_s.arg(unit).arg(sector).arg(
                names_[size_t(owner)], names_[size_t(chain)]));
        owner = chain;
        lastChain_.push_back(sector);
    }
    // Frees the sectors of the chain begun last, when that chain is given up as damaged.
    void releaseLastChain() {
        for (quint32 sector : lastChain_)
            owner_[sector] = -1;
        lastChain_.clear();
    }

private:
    std::vector<quint32> lastChain_;
    std::vector<int> owner_;
    std::vector<QString> names_;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes), data_(bytes.data()) {}

    void parse(QList<CfbEntry>& entries, QByteArray& rootClsid, QList<CfbSkippedStream>& skipped) {
        readHeader();
        readFat();
        readDirectory();
        readMiniFat();
        rootClsid = dir_[0].clsid;
        std::vector<Found> found = walkTree();
        readStreams(found, entries, skipped);
    }

private:
    void readHeader() {
        const qsizetype n = bytes_.size();
        if (n == 0) throw Fault{FaultKind::NotCompoundFile, u"файл пуст (0 байт)"_s};
        const qsizetype signatureBytes = std::min<qsizetype>(n, 8);
        if (std::memcmp(data_, kSignature, size_t(signatureBytes)) != 0) {
            QString detail = u"сигнатура %1 вместо D0CF11E0A1B11AE1"_s.arg(
                QString::fromLatin1(QByteArray(data_, signatureBytes).toHex().toUpper()));
            if (bytes_.startsWith(QByteArrayView("PK\x03\x04")))
                detail += u"; это ZIP-архив (вероятно, книга Excel 2007 и новее, .xlsx)"_s;
            throw Fault{FaultKind::NotCompoundFile, detail};
        }
        if (n < kHeaderSize) truncated(u"длина файла %1 байт меньше заголовка (512 байт)"_s.arg(n));

        const quint16 major = u16(data_ + 0x1A);
        const quint16 byteOrder = u16(data_ + 0x1C);
        const quint16 sectorShift = u16(data_ + 0x1E);
        const quint16 miniShift = u16(data_ + 0x20);
        if (byteOrder != 0xFFFE)
            damaged(u"отметка порядка байтов в заголовке %1 вместо FFFE"_s.arg(byteOrder, 4, 16, QChar(u'0'))
                        .toUpper());
        if (major == 3) {
            if (sectorShift != 9) damaged(u"версия 3 с размером сектора 2^%1 вместо 2^9"_s.arg(sectorShift));
        } else if (major == 4) {
            if (sectorShift != 12)
                damaged(u"версия 4 с размером сектора 2^%1 вместо 2^12"_s.arg(sectorShift));
        } else {
            damaged(u"неизвестная версия формата %1 (бывают 3 и 4)"_s.arg(major));
        }
        if (miniShift != 6) damaged(u"размер мини-сектора 2^%1 вместо 2^6"_s.arg(miniShift));
        const quint32 cutoff = u32(data_ + 0x38);
        if (cutoff != kMiniStreamCutoff) damaged(u"порог мини-потока %1 вместо 4096"_s.arg(cutoff));

        version_ = major;
        sectorSize_ = 1u << sectorShift;
        // Sector 0 starts right after the header sector (512 bytes, or 4096 in version 4 where the
        // header is padded to a whole sector). A final sector may be cut short by writers that do
        // not pad the file; what is present of it counts.
        const qsizetype body = n - qsizetype(sectorSize_);
        sectorsInFile_ = body <= 0 ? 0 : quint32((body + sectorSize_ - 1) / sectorSize_);
        fatSectorCount_ = u32(data_ + 0x2C);
        directoryStart_ = u32(data_ + 0x30);
        miniFatStart_ = u32(data_ + 0x3C);
        difatStart_ = u32(data_ + 0x44);
        claims_.reset(sectorsInFile_);
    }

    // The bytes [offset, offset + length) of sector `sector`, which must lie in the file.
    const char* sectorBytes(quint32 sector, quint32 length, const QString& what) const {
        const qint64 offset = (qint64(sector) + 1) * sectorSize_;
        if (sector >= sectorsInFile_ || offset + length > bytes_.size())
            truncated(u"%1: сектор %2 (смещение %3) лежит за концом файла длиной %4 байт"_s.arg(what)
                          .arg(sector)
                          .arg(offset)
                          .arg(bytes_.size()));
        return data_ + offset;
    }

    void readFat() {
        // The header lists the first 109 FAT sectors; a chain of DIFAT sectors lists the rest. The
        // header's count is only trusted as far as the sectors it names exist, so a forged count
        // cannot make us allocate more than the file holds.
        std::vector<quint32> fatSectors;
        const quint32 wanted = fatSectorCount_;
        for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < wanted; ++i)
            fatSectors.push_back(u32(data_ + 0x4C + 4 * i));
        const int difatChain = claims_.newChain(u"DIFAT"_s);
        const quint32 perDifat = sectorSize_ / 4 - 1;
        quint32 difat = difatStart_;
        while (fatSectors.size() < wanted) {
            if (difat == kEndOfChain || difat == kFreeSector)
                damaged(u"в заголовке %1 секторов FAT, а таблицы DIFAT называют только %2"_s.arg(wanted).arg(
                    fatSectors.size()));
            if (difat > kMaxRegularSector)
                damaged(u"недопустимый номер сектора DIFAT %1"_s.arg(sectorText(difat)));
            const char* p = sectorBytes(difat, sectorSize_, u"DIFAT"_s);
            claims_.claim(difat, difatChain, u"сектор"_s);
            for (quint32 i = 0; i < perDifat && fatSectors.size() < wanted; ++i)
                fatSectors.push_back(u32(p + 4 * i));
            difat = u32(p + 4 * perDifat);
        }

        const int fatChain = claims_.newChain(u"FAT"_s);
        const quint32 perSector = sectorSize_ / 4;
        fat_.reserve(fatSectors.size() * perSector);
        for (size_t i = 0; i < fatSectors.size(); ++i) {
            const quint32 s = fatSectors[i];
            if (s > kMaxRegularSector)
                damaged(u"сектор FAT №%1 имеет недопустимый номер %2"_s.arg(i).arg(sectorText(s)));
            const char* p = sectorBytes(s, sectorSize_, u"FAT"_s);
            claims_.claim(s, fatChain, u"сектор"_s);
            for (quint32 k = 0; k < perSector; ++k)
                fat_.push_back(u32(p + 4 * k));
        }
    }

    // Follows a chain of regular sectors from `start`. With `size` set, exactly the sectors that
    // hold that many bytes are read (a longer chain is tolerated, a shorter one is damage);
    // otherwise the chain is read to its end.
    // With `inPlace`, a chain whose sectors follow each other in the file is not copied: the
    // result points into the file's bytes (which the CompoundFile keeps).
    QByteArray readChain(quint32 start, std::optional<quint64> size, const QString& name,
                         bool inPlace = false) {
        const int chain = claims_.newChain(name);
        QByteArray out;
        // While the sectors follow each other nothing is copied: `run` is where they began.
        const char* run = nullptr;
        bool contiguous = true;
        quint32 previous = 0;
        quint32 sector = start;
        quint64 done = 0;
        while (size ? done < *size : sector != kEndOfChain) {
            if (sector == kEndOfChain)
                damaged(
                    u"цепочка «%1» кончается после %2 байт, а длина объявлена %3"_s.arg(name).arg(done).arg(
                        *size));
            if (sector > kMaxRegularSector)
                damaged(u"в цепочке «%1» недопустимый номер сектора %2"_s.arg(name, sectorText(sector)));
            if (sector >= fat_.size())
                damaged(u"в цепочке «%1» сектор %2 вне таблицы FAT (%3 записей)"_s.arg(name).arg(sector).arg(
                    fat_.size()));
            const quint32 take = size ? quint32(std::min<quint64>(sectorSize_, *size - done)) : sectorSize_;
            const char* p = sectorBytes(sector, take, name);
            claims_.claim(sector, chain, u"сектор"_s);
            if (done == 0) {
                run = p;
            } else if (contiguous && sector != previous + 1) {
                contiguous = false;
                // No allocation from an unchecked header field: every byte read comes from a distinct
                // sector of the file, so the file's length bounds what is reserved.
                if (size) out.reserve(qsizetype(std::min<quint64>(*size, quint64(bytes_.size()))));
                out.append(run, qsizetype(done));
            }
            if (!contiguous) out.append(p, take);
            done += take;
            previous = sector;
            sector = fat_[sector];
        }
        if (contiguous && done > 0)
            return inPlace ? QByteArray::fromRawData(run, qsizetype(done)) : QByteArray(run, qsizetype(done));
        return out;
    }

    void readDirectory() {
        const QByteArray dir = readChain(directoryStart_, std::nullopt, u"каталог"_s);
        const qsizetype count = dir.size() / kDirEntrySize;
        if (count == 0) damaged(u"каталог пуст"_s);
        dir_.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            const char* p = dir.constData() + i * kDirEntrySize;
            DirEntry& e = dir_[size_t(i)];
            e.type = EntryType(quint8(p[66]));
            if (e.type == EntryType::Unallocated) continue;
            const quint16 nameBytes = u16(p + 64);
            if (nameBytes > 64 || nameBytes % 2 != 0)
                damaged(u"запись каталога %1: длина имени %2 байт"_s.arg(i).arg(nameBytes));
            const int units = nameBytes == 0 ? 0 : nameBytes / 2 - 1;
            e.name.resize(units);
            for (int k = 0; k < units; ++k)
                e.name[k] = QChar(u16(p + 2 * k));
            e.left = u32(p + 68);
            e.right = u32(p + 72);
            e.child = u32(p + 76);
            const QByteArray clsid(p + 80, 16);
            if (clsid.count('\0') != 16) e.clsid = clsid;
            e.start = u32(p + 116);
            // Version 3 writers may leave garbage in the high half of the size; only version 4
            // files can hold streams of 4 GB and more.
            e.size = version_ == 3 ? u32(p + 120) : u64(p + 120);
        }
        if (dir_[0].type != EntryType::Root)
            damaged(u"первая запись каталога не корневая (тип %1)"_s.arg(int(dir_[0].type)));
    }

    void readMiniFat() {
        if (miniFatStart_ == kEndOfChain || miniFatStart_ == kFreeSector) return;
        const QByteArray bytes = readChain(miniFatStart_, std::nullopt, u"мини-FAT"_s);
        miniFat_.reserve(size_t(bytes.size() / 4));
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            miniFat_.push_back(u32(bytes.constData() + i));
    }

    void loadMiniStream() {
        if (miniStreamLoaded_) return;
        const DirEntry& root = dir_[0];
        miniStream_ = root.size == 0 ? QByteArray() : readChain(root.start, root.size, u"мини-поток"_s);
        miniClaims_.reset((miniStream_.size() + kMiniSectorSize - 1) / kMiniSectorSize);
        miniStreamLoaded_ = true;
    }

    QByteArray readMiniChain(quint32 start, quint64 size, const QString& name) {
        if (size == 0) return {};
        loadMiniStream();
        const int chain = miniClaims_.newChain(name);
        QByteArray out;
        out.reserve(qsizetype(size));
        quint32 sector = start;
        quint64 done = 0;
        while (done < size) {
            if (sector == kEndOfChain)
                damaged(u"мини-цепочка «%1» кончается после %2 байт, а длина объявлена %3"_s.arg(name)
                            .arg(done)
                            .arg(size));
            if (sector >= miniFat_.size())
                damaged(u"в мини-цепочке «%1» мини-сектор %2 вне мини-FAT (%3 записей)"_s
                            .arg(name, sectorText(sector))
                            .arg(miniFat_.size()));
            const qint64 offset = qint64(sector) * kMiniSectorSize;
            const quint32 take = quint32(std::min<quint64>(kMiniSectorSize, size - done));
            if (offset + take > miniStream_.size())
                damaged(u"мини-цепочка «%1»: мини-сектор %2 за концом мини-потока (%3 байт)"_s.arg(name)
                            .arg(sector)
                            .arg(miniStream_.size()));
            miniClaims_.claim(sector, chain, u"мини-сектор"_s);
            out.append(miniStream_.constData() + offset, take);
            done += take;
            sector = miniFat_[sector];
        }
        return out;
    }

    // The siblings of one storage in name order: an in-order walk of its red-black tree.
    std::vector<quint32> siblingsInOrder(quint32 top, const QString& storage) {
        std::vector<quint32> ordered;
        std::vector<quint32> stack;
        quint32 node = top;
        while (node != kNoStream || !stack.empty()) {
            while (node != kNoStream) {
                if (node >= dir_.size())
                    damaged(u"каталог «%1»: ссылка на запись %2 при %3 записях"_s.arg(storage).arg(node).arg(
                        dir_.size()));
                if (visited_[node])
                    damaged(
                        u"каталог «%1»: запись %2 достижима дважды (кольцо в дереве каталога)"_s.arg(storage)
                            .arg(node));
                visited_[node] = true;
                stack.push_back(node);
                node = dir_[node].left;
            }
            node = stack.back();
            stack.pop_back();
            ordered.push_back(node);
            node = dir_[node].right;
        }
        return ordered;
    }

    // The storages and streams in output order, without their data yet.
    struct Found {
        CfbEntry entry;
        quint32 id;
    };
    std::vector<Found> walkTree() {
        std::vector<Found> found;
        visited_.assign(dir_.size(), false);
        visited_[0] = true;
        // Depth-first with an explicit stack, so a deeply nested hostile file cannot exhaust the
        // call stack: each level keeps its ordered siblings and the next one to emit.
        struct Level {
            std::vector<quint32> siblings;
            size_t next = 0;
            QString prefix;
        };
        std::vector<Level> levels;
        levels.push_back({siblingsInOrder(dir_[0].child, u"/"_s), 0, QString()});
        while (!levels.empty()) {
            Level& level = levels.back();
            if (level.next == level.siblings.size()) {
                levels.pop_back();
                continue;
            }
            const quint32 id = level.siblings[level.next++];
            const DirEntry& e = dir_[id];
            if (e.name.isEmpty() || e.name.contains(u'/'))
                damaged(u"запись каталога %1: недопустимое имя «%2»"_s.arg(id).arg(e.name));
            if (e.type != EntryType::Storage && e.type != EntryType::Stream)
                damaged(u"запись каталога %1 («%2») недопустимого типа %3"_s.arg(id).arg(e.name).arg(
                    int(e.type)));
            Found f{{level.prefix + e.name, e.type == EntryType::Storage, {}, e.clsid}, id};
            if (e.type == EntryType::Storage) {
                const QString prefix = f.entry.path + u'/';
                // `level` may dangle after this push; nothing touches it again.
                levels.push_back({siblingsInOrder(e.child, prefix), 0, prefix});
            }
            found.push_back(std::move(f));
        }
        return found;
    }

    QByteArray readStream(const Found& f, bool inPlace = false) {
        const DirEntry& e = dir_[f.id];
        return e.size < kMiniStreamCutoff ? readMiniChain(e.start, e.size, f.entry.path)
                                          : readChain(e.start, e.size, f.entry.path, inPlace);
    }

    static bool isWorkbook(const CfbEntry& e) {
        return !e.isStorage && (e.path.compare(u"Workbook"_s, Qt::CaseInsensitive) == 0 ||
                                e.path.compare(u"Book"_s, Qt::CaseInsensitive) == 0);
    }

    // Reads every stream. The mini stream container goes first and the workbook next, so that a
    // damaged stream running into their sectors is the one found at fault. A damaged stream other
    // than the workbook (a property set with a garbage size, say) is left out and reported rather
    // than making the whole workbook unreadable; a truncated file is always refused, since what
    // is missing may be anything.
    void readStreams(std::vector<Found>& found, QList<CfbEntry>& entries, QList<CfbSkippedStream>& skipped) {
        const bool anyMini = std::any_of(found.begin(), found.end(), [this](const Found& f) {
            return !f.entry.isStorage && dir_[f.id].size > 0 && dir_[f.id].size < kMiniStreamCutoff;
        });
        if (anyMini) loadMiniStream();
        std::vector<bool> done(found.size(), false);
        for (size_t i = 0; i < found.size(); ++i) {
            if (isWorkbook(found[i].entry)) {
                found[i].entry.data = readStream(found[i], true);
                done[i] = true;
            }
        }
        std::vector<bool> keep(found.size(), true);
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i].entry.isStorage || done[i]) continue;
            try {
                found[i].entry.data = readStream(found[i]);
            } catch (const Fault& fault) {
                if (fault.kind != FaultKind::Damaged) throw;
                (dir_[found[i].id].size < kMiniStreamCutoff ? miniClaims_ : claims_).releaseLastChain();
                skipped.append({found[i].entry.path, fault.detail});
                keep[i] = false;
            }
        }
        entries.reserve(qsizetype(found.size()));
        for (size_t i = 0; i < found.size(); ++i) {
            if (keep[i]) entries.append(std::move(found[i].entry));
        }
    }

    QByteArrayView bytes_;
    const char* data_;
    int version_ = 3;
    quint32 sectorSize_ = 512;
    quint32 sectorsInFile_ = 0;
    quint32 fatSectorCount_ = 0;
    quint32 directoryStart_ = kEndOfChain;
    quint32 miniFatStart_ = kEndOfChain;
    quint32 difatStart_ = kEndOfChain;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    std::vector<DirEntry> dir_;
    std::vector<bool> visited_;
    QByteArray miniStream_;
    bool miniStreamLoaded_ = false;
    SectorClaims claims_;
    SectorClaims miniClaims_;
};

} // namespace

Result<CompoundFile> CompoundFile::read(QByteArray bytes) {
    CompoundFile file;
    file.file_ = std::move(bytes); // the workbook stream may point into it
    try {
        Reader(file.file_).parse(file.entries_, file.rootClsid_, file.skipped_);
    } catch (const Fault& fault) {
        switch (fault.kind) {
        case FaultKind::NotCompoundFile:
            return Error{u"Файл не является файлом Excel 97–2003 (OLE2)"_s, fault.detail};
        case FaultKind::Truncated:
            return Error{u"Файл Excel обрезан: его конец потерян, часть данных отсутствует"_s, fault.detail};
        case FaultKind::Damaged:
            break;
        }
        return Error{u"Файл Excel повреждён: нарушена внутренняя структура контейнера OLE2"_s, fault.detail};
    }
    return file;
}

std::optional<QByteArray> CompoundFile::stream(const QString& path) const {
    for (const CfbEntry& e : entries_) {
        if (!e.isStorage && e.path.compare(path, Qt::CaseInsensitive) == 0) return e.data;
    }
    return std::nullopt;
}

} // namespace skyledger::xls
