#pragma once

#include "workbook/biff/BiffStreamWriter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <functional>

namespace skyledger::xls {

// A record body filled by `fill`.
inline QByteArray body(const std::function<void(ByteWriter&)>& fill) {
    QByteArray data;
    ByteWriter w(data);
    fill(w);
    return data;
}

// A short record body built on the stack: the records written once per cell or row (cells, ROW)
// make no allocation of their own.
template <int N> class SmallBody {
public:
    void u8(unsigned v) {
        Q_ASSERT(size_ < N);
        data_[size_++] = char(v & 0xFF);
    }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            u8(unsigned((bits >> (8 * i)) & 0xFF));
    }
    QByteArrayView view() const { return QByteArrayView(data_, size_); }

private:
    char data_[N];
    int size_ = 0;
};

// A record of one 16-bit field.
inline void u16Record(BiffStreamWriter& out, quint16 type, unsigned value) {
    out.record(type, body([&](ByteWriter& w) { w.u16(value); }));
}

// The BOF of a substream of `kind` (0x0005 globals, 0x0010 worksheet) as this writer stamps it.
inline QByteArray bofBody(quint16 kind) {
    return body([&](ByteWriter& w) {
        w.u16(0x0600);
        w.u16(kind);
        w.u16(0x0DBB); // build
        w.u16(0x07CC); // year
        w.u32(0x00000041);
        w.u32(0x00000006);
    });
}

} // namespace skyledger::xls
