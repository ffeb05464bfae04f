#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace skyledger::xls {

// Thrown inside the codec when a record is shorter or otherwise other than its kind requires; caught at
// the codec's entry points and turned into an Error naming the problem.
class BiffError : public std::runtime_error {
public:
    explicit BiffError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString detail() const { return QString::fromStdString(what()); }
};

// Throws the BiffError of a record shorter than a field needs (out of line, so the readers stay small).
[[noreturn]] void throwRecordTooShort(qsizetype needed, qsizetype pos, qsizetype size);

// Reads little-endian fields of one record at explicit offsets; never reads past the record's end.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data) : data_(data) {}

    qsizetype pos() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    void seek(qsizetype pos) {
        if (pos < 0 || pos > data_.size())
            throw BiffError(
                QStringLiteral("смещение %1 за концом записи длиной %2").arg(pos).arg(data_.size()));
        pos_ = pos;
    }
    void skip(qsizetype n) { seek(pos_ + need(n)); }

    // The field readers are forced inline: a sheet is hundreds of thousands of records of a few
    // fields each, and the compiler would otherwise call out for every one.
    Q_ALWAYS_INLINE quint8 u8() { return *at(1); }
    Q_ALWAYS_INLINE quint16 u16() {
        const auto* p = at(2);
        return quint16(p[0] | (p[1] << 8));
    }
    Q_ALWAYS_INLINE quint32 u32() {
        const auto* p = at(4);
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
    qint32 i32() { return qint32(u32()); }
    Q_ALWAYS_INLINE double f64() {
        const auto* p = at(8);
        quint64 bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | p[i];
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArrayView bytes(qsizetype n) {
        const auto* p = at(n);
        return QByteArrayView(reinterpret_cast<const char*>(p), n);
    }
    QByteArrayView rest() { return bytes(remaining()); }

private:
    Q_ALWAYS_INLINE qsizetype need(qsizetype n) const {
        if (n < 0 || n > remaining()) [[unlikely]]
            throwRecordTooShort(n, pos_, data_.size());
        return n;
    }
    Q_ALWAYS_INLINE const unsigned char* at(qsizetype n) {
        need(n);
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
        pos_ += n;
        return p;
    }

    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// Appends little-endian fields to a byte buffer.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}

    qsizetype size() const { return out_.size(); }
    void u8(unsigned v) { *grow(1) = char(v & 0xFF); }
    void u16(unsigned v) {
        char* p = grow(2);
        p[0] = char(v & 0xFF);
        p[1] = char((v >> 8) & 0xFF);
    }
    void u32(quint32 v) {
        char* p = grow(4);
        for (int i = 0; i < 4; ++i)
            p[i] = char((v >> (8 * i)) & 0xFF);
    }
    void f64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        char* p = grow(8);
        for (int i = 0; i < 8; ++i)
            p[i] = char((bits >> (8 * i)) & 0xFF);
    }
    void bytes(QByteArrayView data) {
        if (!data.isEmpty()) std::memcpy(grow(data.size()), data.data(), size_t(data.size()));
    }
    void zeros(qsizetype n) {
        if (n > 0) std::memset(grow(n), 0, size_t(n));
    }
    void patch16(qsizetype at, unsigned v) {
        out_[at] = char(v & 0xFF);
        out_[at + 1] = char((v >> 8) & 0xFF);
    }
    void patch32(qsizetype at, quint32 v) {
        patch16(at, v & 0xFFFF);
        patch16(at + 2, v >> 16);
    }

private:
    // Room for `n` more bytes at the end, growing the buffer by half again at least: a record body
    // is built from many small fields, and QByteArray::append is slow for a few bytes.
    char* grow(qsizetype n) {
        const qsizetype at = out_.size();
        if (at + n > out_.capacity())
            out_.reserve(std::max(at + n, out_.capacity() + out_.capacity() / 2 + 64));
        out_.resize(at + n);
        return out_.data() + at;
    }

    QByteArray& out_;
};

} // namespace skyledger::xls
