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

constexpr quint32 kSectorSize = 512;
constexpr quint32 kPerFat = kSectorSize / 4;
constexpr quint32 kPerDifat = kPerFat - 1;
constexpr quint32 kEntriesPerDirSector = kSectorSize / kDirEntrySize;

// Sibling order inside a storage: shorter names first, then code unit by code unit upper-cased.
bool nameLess(const QString& a, const QString& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t ua = a[i].toUpper().unicode();
        const char16_t ub = b[i].toUpper().unicode();
        if (ua != ub) return ua < ub;
    }
    return false;
}

struct Node {
    QString name;
    EntryType type = EntryType::Storage;
    QByteArray data;
    QByteArray clsid;
    std::vector<int> children; // indexes into the node list
    // Filled in while laying out the file.
    quint32 left = kNoStream;
    quint32 right = kNoStream;
    quint32 child = kNoStream;
    Color color = Color::Black;
    quint32 start = kEndOfChain;
};

// Gives each storage's children a red-black tree: the sorted siblings are split at the median
// recursively, which fills every level but the deepest; the nodes of the deepest level are red
// and all others black, so every path from the top down has the same number of black nodes and
// no red node has a red parent.
class TreeBuilder {
public:
    explicit TreeBuilder(std::vector<Node>& nodes) : nodes_(nodes) {}

    quint32 build(std::vector<int> siblings) {
        if (siblings.empty()) return kNoStream;
        std::sort(siblings.begin(), siblings.end(),
                  [this](int a, int b) { return nameLess(nodes_[size_t(a)].name, nodes_[size_t(b)].name); });
        int deepest = 0;
        for (size_t n = siblings.size(); n > 1; n /= 2)
            ++deepest;
        return place(siblings, 0, qsizetype(siblings.size()), 0, deepest);
    }

private:
    quint32 place(const std::vector<int>& sorted, qsizetype from, qsizetype to, int depth, int deepest) {
        if (from >= to) return kNoStream;
        const qsizetype mid = from + (to - from) / 2;
        Node& node = nodes_[size_t(sorted[size_t(mid)])];
        node.color = depth == deepest && depth > 0 ? Color::Red : Color::Black;
        const quint32 left = place(sorted, from, mid, depth + 1, deepest);
        const quint32 right = place(sorted, mid + 1, to, depth + 1, deepest);
        Node& again = nodes_[size_t(sorted[size_t(mid)])];
        again.left = left;
        again.right = right;
        return quint32(sorted[size_t(mid)]);
    }

    std::vector<Node>& nodes_;
};

void put16(QByteArray& out, qsizetype at, quint16 v) {
    qToLittleEndian<quint16>(v, out.data() + at);
}
void put32(QByteArray& out, qsizetype at, quint32 v) {
    qToLittleEndian<quint32>(v, out.data() + at);
}

// The stream Excel opens the workbook from; it must not live in the mini stream (see write()).
bool isWorkbookStream(const QString& path) {
    return path.compare(u"Workbook"_s, Qt::CaseInsensitive) == 0;
}

quint32 sectorsFor(qint64 bytes) {
    return quint32((bytes + kSectorSize - 1) / kSectorSize);
}

// The storage tree of the file: the root (node 0), its storages and streams in the order they were
// named.
class StorageTree {
public:
    explicit StorageTree(const QByteArray& rootClsid) : nodes_(1) {
        nodes_[0].type = EntryType::Root;
        nodes_[0].name = u"Root Entry"_s;
        nodes_[0].clsid = rootClsid;
    }

    std::vector<Node>& nodes() { return nodes_; }
    int leading() const { return leading_; }

    // Paths name their storages; a storage named by a path but missing from the list is created, and
    // a later entry with the same path replaces an earlier one. The leading stream comes first and
    // keeps its place.
    void add(const QString* leadingPath, QList<CfbEntry>& entries) {
        if (leadingPath) leading_ = place(*leadingPath, false);
        for (CfbEntry& e : entries) {
            const int id = place(e.path, e.isStorage);
            if (id == 0) continue;
            nodes_[size_t(id)].data = e.isStorage ? QByteArray() : std::move(e.data);
            nodes_[size_t(id)].clsid = e.clsid;
        }
        // A stream that was later used as a storage in another path keeps its children out of the file.
        for (Node& node : nodes_) {
            if (node.type == EntryType::Stream) node.children.clear();
        }
    }

    bool isTopWorkbook(size_t i) const {
        const std::vector<int>& top = nodes_[0].children;
        return std::find(top.begin(), top.end(), int(i)) != top.end() && isWorkbookStream(nodes_[i].name);
    }

    // A Workbook stream below the cutoff would live in the mini stream. Excel's own "simple save"
    // pads its streams to at least 4096 bytes, and files that keep the workbook in the mini stream
    // are the kind some Excel versions refuse, so we pad it the same way, with zero bytes. BIFF
    // readers (Excel's included) stop at the EOF that closes the last substream and never look at
    // the padding.
    void padWorkbookStream() {
        for (size_t i = 1; i < nodes_.size(); ++i) {
            Node& node = nodes_[i];
            if (int(i) != leading_ && node.type == EntryType::Stream &&
                node.data.size() < qsizetype(kMiniStreamCutoff) && isTopWorkbook(i))
                node.data.append(QByteArray(qsizetype(kMiniStreamCutoff) - node.data.size(), '\0'));
        }
    }

    void buildSiblingTrees() {
        TreeBuilder tree(nodes_);
        for (Node& node : nodes_) {
            if (node.type != EntryType::Stream) node.child = tree.build(node.children);
        }
    }

private:
    // The node of `path`, made with its storages as needed; 0 for an empty path or the leading stream.
    int place(const QString& path, bool isStorage) {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        if (parts.isEmpty()) return 0;
        int parent = 0;
        QString key;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString name = parts[i].left(kMaxNameUnits);
            key += u'/' + name.toUpper();
            const int id = nodeFor(key, name, parent);
            if (i + 1 == parts.size()) {
                if (id == leading_) return 0;
                Node& node = nodes_[size_t(id)];
                node.name = name;
                node.type = isStorage ? EntryType::Storage : EntryType::Stream;
                if (!isStorage) node.children.clear();
            }
            parent = id;
        }
        return parent;
    }

    int nodeFor(const QString& key, const QString& name, int parent) {
        const auto found = byPath_.find(key);
        if (found != byPath_.end()) return found->second;
        const int id = int(nodes_.size());
        nodes_.emplace_back();
        nodes_.back().name = name;
        nodes_[size_t(parent)].children.push_back(id);
        byPath_.emplace(key, id);
        return id;
    }

    std::vector<Node> nodes_;
    std::map<QString, int> byPath_; // upper-cased path -> node
    int leading_ = 0;               // the leading stream's node, 0 for none
};

// Lays the file out after its leading stream and writes everything but that stream: the other large
// streams, the mini stream, the mini FAT, the directory, then the DIFAT and the FAT, which are known
// last; and finally the header in front.
class CompoundFileWriter {
public:
    CompoundFileWriter(ByteSink& sink, StorageTree& tree) : sink_(sink), tree_(tree), nodes_(tree.nodes()) {}

    // The header's place, then the leading stream as it is made: it starts at sector 0.
    Status writeLeading(const std::function<Status(ByteSink&)>& writeLeading);
    Status writeRest();

private:
    Status zeros(qint64 n);
    qint64 sizeOf(size_t i) const {
        return int(i) == tree_.leading() ? leadingSize_ : qint64(nodes_[i].data.size());
    }
    bool isLarge(size_t i) const {
        return nodes_[i].type == EntryType::Stream && sizeOf(i) >= qint64(kMiniStreamCutoff);
    }
    void buildMiniStream();
    void countSectors();
    quint32 allocate(quint32 count);
    void allocateSectors();
    qsizetype at(quint32 sector) const { return qsizetype(sector - tailStart_) * kSectorSize; }
    void fillStreams(QByteArray& tail) const;
    void fillDirectoryEntry(QByteArray& tail, quint32 k) const;
    void fillDifatAndFat(QByteArray& tail) const;
    QByteArray header() const;

    ByteSink& sink_;
    StorageTree& tree_;
    std::vector<Node>& nodes_;
    qint64 fileStart_ = 0;
    qint64 leadingSize_ = 0;
    QByteArray miniStream_;
    std::vector<quint32> miniFat_;
    quint32 dirSectors_ = 0, miniFatSectors_ = 0, miniStreamSectors_ = 0, fatSectors_ = 1, difatSectors_ = 0;
    std::vector<quint32> fat_;
    quint32 next_ = 0, tailStart_ = 0, miniFatStart_ = 0, dirStart_ = 0, difatStart_ = 0, fatStart_ = 0;
};

Status CompoundFileWriter::zeros(qint64 n) {
    static const QByteArray block(kHeaderSize * 8, '\0');
    while (n > 0) {
        const qint64 step = std::min<qint64>(n, block.size());
        if (Status s = sink_.append(QByteArrayView(block.constData(), step)); !s) return s;
        n -= step;
    }
    return Status::success();
}

Status CompoundFileWriter::writeLeading(const std::function<Status(ByteSink&)>& writeLeading) {
    fileStart_ = sink_.size();
    if (Status s = zeros(kHeaderSize); !s) return s;
    const int leading = tree_.leading();
    if (leading == 0) return Status::success();
    if (Status s = writeLeading(sink_); !s) return s;
    leadingSize_ = sink_.size() - fileStart_ - kHeaderSize;
    if (leadingSize_ < qint64(kMiniStreamCutoff) && tree_.isTopWorkbook(size_t(leading))) {
        if (Status s = zeros(kMiniStreamCutoff - leadingSize_); !s) return s;
        leadingSize_ = kMiniStreamCutoff;
    }
    if (leadingSize_ > qint64(std::numeric_limits<quint32>::max()) - kSectorSize)
        return Error{u"Книга слишком велика для файла Excel 97-2003."_s, {}};
    return zeros((kSectorSize - leadingSize_ % kSectorSize) % kSectorSize);
}

// The mini stream: every stream below the cutoff, each in whole 64-byte mini sectors.
void CompoundFileWriter::buildMiniStream() {
    for (size_t i = 1; i < nodes_.size(); ++i) {
        Node& node = nodes_[i];
        if (int(i) == tree_.leading() || node.type != EntryType::Stream || node.data.isEmpty() || isLarge(i))
            continue;
        const quint32 first = quint32(miniFat_.size());
        const quint32 count = quint32((node.data.size() + kMiniSectorSize - 1) / kMiniSectorSize);
        for (quint32 k = 0; k < count; ++k)
            miniFat_.push_back(k + 1 == count ? kEndOfChain : first + k + 1);
        node.start = first;
        miniStream_.append(node.data);
        miniStream_.append(QByteArray(qsizetype(count) * kMiniSectorSize - node.data.size(), '\0'));
    }
}

void CompoundFileWriter::countSectors() {
    dirSectors_ = quint32((nodes_.size() + kEntriesPerDirSector - 1) / kEntriesPerDirSector);
    miniFatSectors_ = sectorsFor(qint64(miniFat_.size()) * 4);
    miniStreamSectors_ = sectorsFor(miniStream_.size());
    quint64 bigSectors = 0;
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (isLarge(i)) bigSectors += sectorsFor(sizeOf(i));
    const quint64 dataSectors = dirSectors_ + miniFatSectors_ + miniStreamSectors_ + bigSectors;
    // The FAT has to cover itself and the DIFAT sectors that list it beyond the header's 109.
    for (;;) {
        difatSectors_ = fatSectors_ <= quint32(kHeaderDifatEntries)
                            ? 0
                            : (fatSectors_ - kHeaderDifatEntries + kPerDifat - 1) / kPerDifat;
        const quint64 total = dataSectors + fatSectors_ + difatSectors_;
        if (quint64(fatSectors_) * kPerFat >= total) break;
        ++fatSectors_;
    }
}

quint32 CompoundFileWriter::allocate(quint32 count) {
    if (count == 0) return kEndOfChain;
    const quint32 first = next_;
    for (quint32 k = 0; k < count; ++k, ++next_)
        fat_[next_] = k + 1 == count ? kEndOfChain : next_ + 1;
    return first;
}

void CompoundFileWriter::allocateSectors() {
    fat_.assign(size_t(fatSectors_) * kPerFat, kFreeSector);
    const int leading = tree_.leading();
    if (leading != 0) nodes_[size_t(leading)].start = allocate(sectorsFor(leadingSize_));
    tailStart_ = next_;
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (int(i) != leading && isLarge(i)) nodes_[i].start = allocate(sectorsFor(sizeOf(i)));
    nodes_[0].start = allocate(miniStreamSectors_);
    miniFatStart_ = allocate(miniFatSectors_);
    dirStart_ = allocate(dirSectors_);
    difatStart_ = difatSectors_ ? next_ : kEndOfChain;
    for (quint32 k = 0; k < difatSectors_; ++k)
        fat_[next_++] = kDifatSector;
    fatStart_ = next_;
    for (quint32 k = 0; k < fatSectors_; ++k)
        fat_[next_++] = kFatSector;
}

void CompoundFileWriter::fillStreams(QByteArray& tail) const {
    for (size_t i = 1; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (int(i) != tree_.leading() && isLarge(i))
            std::memcpy(tail.data() + at(node.start), node.data.constData(), size_t(node.data.size()));
    }
    if (!miniStream_.isEmpty())
        std::memcpy(tail.data() + at(nodes_[0].start), miniStream_.constData(), size_t(miniStream_.size()));
    for (size_t k = 0; k < miniFatSectors_ * size_t(kPerFat); ++k)
        put32(tail, at(miniFatStart_) + qsizetype(k) * 4, k < miniFat_.size() ? miniFat_[k] : kFreeSector);
}

// Directory entry k: the nodes in creation order, then unused entries.
void CompoundFileWriter::fillDirectoryEntry(QByteArray& tail, quint32 k) const {
    const qsizetype base =
        at(dirStart_ + k / kEntriesPerDirSector) + qsizetype(k % kEntriesPerDirSector) * kDirEntrySize;
    if (k >= nodes_.size()) {
        put32(tail, base + 68, kNoStream);
        put32(tail, base + 72, kNoStream);
        put32(tail, base + 76, kNoStream);
        return;
    }
    const Node& node = nodes_[k];
    for (qsizetype c = 0; c < node.name.size(); ++c)
        put16(tail, base + 2 * c, node.name[c].unicode());
    put16(tail, base + 64, quint16((node.name.size() + 1) * 2));
    tail[base + 66] = char(node.type);
    tail[base + 67] = char(k == 0 ? Color::Black : node.color);
    put32(tail, base + 68, k == 0 ? kNoStream : node.left);
    put32(tail, base + 72, k == 0 ? kNoStream : node.right);
    put32(tail, base + 76, node.type == EntryType::Stream ? kNoStream : node.child);
    if (node.clsid.size() == 16) std::memcpy(tail.data() + base + 80, node.clsid.constData(), 16);
    quint32 start = 0;
    quint32 size = 0;
    if (node.type == EntryType::Root) {
        start = nodes_[0].start;
        size = quint32(miniStream_.size());
    } else if (node.type == EntryType::Stream) {
        start = sizeOf(k) == 0 ? kEndOfChain : node.start;
        size = quint32(sizeOf(k));
    }
    put32(tail, base + 116, start);
    put32(tail, base + 120, size);
}

// DIFAT sectors: 127 FAT sector numbers each (beyond the header's 109), then the next DIFAT sector.
void CompoundFileWriter::fillDifatAndFat(QByteArray& tail) const {
    for (quint32 d = 0; d < difatSectors_; ++d) {
        const qsizetype base = at(difatStart_ + d);
        for (quint32 k = 0; k < kPerDifat; ++k) {
            const quint32 fatIndex = kHeaderDifatEntries + d * kPerDifat + k;
            put32(tail, base + 4 * k, fatIndex < fatSectors_ ? fatStart_ + fatIndex : kFreeSector);
        }
        put32(tail, base + 4 * kPerDifat, d + 1 == difatSectors_ ? kEndOfChain : difatStart_ + d + 1);
    }
    for (size_t k = 0; k < fat_.size(); ++k)
        put32(tail, at(fatStart_) + qsizetype(k) * 4, fat_[k]);
}

QByteArray CompoundFileWriter::header() const {
    QByteArray header(kHeaderSize, '\0');
    std::memcpy(header.data(), kSignature, 8);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, fatSectors_);
    put32(header, 0x30, dirStart_);
    put32(header, 0x38, kMiniStreamCutoff);
    put32(header, 0x3C, miniFatStart_);
    put32(header, 0x40, miniFatSectors_);
    put32(header, 0x44, difatStart_);
    put32(header, 0x48, difatSectors_);
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 0x4C + 4 * i, quint32(i) < fatSectors_ ? fatStart_ + quint32(i) : kFreeSector);
    return header;
}

Status CompoundFileWriter::writeRest() {
    buildMiniStream();
    countSectors();
    allocateSectors();
    // Everything after the leading stream is built here; offsets count from its first sector.
    QByteArray tail(qsizetype(next_ - tailStart_) * kSectorSize, '\0');
    fillStreams(tail);
    for (quint32 k = 0; k < dirSectors_ * kEntriesPerDirSector; ++k)
        fillDirectoryEntry(tail, k);
    fillDifatAndFat(tail);
    if (Status s = sink_.append(tail); !s) return s;
    return sink_.writeAt(fileStart_, header());
}

} // namespace

QByteArray CompoundFile::write(QList<CfbEntry> entries, const QByteArray& rootClsid) {
    MemorySink sink;
    qsizetype total = kHeaderSize;
    for (const CfbEntry& e : entries)
        total += e.data.size() + kHeaderSize;
    sink.reserve(total + total / 64);
    // Nothing in memory fails but the memory itself, which throws.
    (void)write(sink, {}, {}, std::move(entries), rootClsid);
    return sink.take();
}

Status CompoundFile::write(ByteSink& sink, const QString& leadingPath,
                           const std::function<Status(ByteSink&)>& writeLeading, QList<CfbEntry> entries,
                           const QByteArray& rootClsid) {
    StorageTree tree(rootClsid);
    tree.add(writeLeading ? &leadingPath : nullptr, entries);
    tree.padWorkbookStream();
    tree.buildSiblingTrees();
    CompoundFileWriter writer(sink, tree);
    if (Status s = writer.writeLeading(writeLeading); !s) return s;
    return writer.writeRest();
}

} // namespace skyledger::xls
