#pragma once

// A small Motion-JPEG AVI written in memory: the platform's media backend decodes it with its basic
// plug-ins (AVI demuxer, JPEG decoder), so tests and pictures have a real video to play.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <vector>

namespace halvex::test {

namespace detail {
inline void le32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
inline void le16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray out(id, 4);
    le32(out, quint32(body.size()));
    out += body;
    if (body.size() % 2) out.append('\0');
    return out;
}
inline QByteArray list(const char* type, const QByteArray& body) {
    return chunk("LIST", QByteArray(type, 4) + body);
}
}  // namespace detail

// Frames of one colour each (the first `first`, then shifting hue), with a white bar that moves.
inline QByteArray sampleMjpegAvi(int width = 160, int height = 120, int frames = 10, int fps = 10,
                                 QColor first = QColor(200, 40, 40)) {
    using namespace detail;
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(i == 0 ? first : QColor::fromHsv((i * 36) % 360, 180, 200));
        QPainter p(&image);
        p.fillRect(QRect(i * width / frames, height / 3, width / frames, height / 3), Qt::white);
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        jpegs.push_back(jpeg);
    }
    quint32 largest = 0;
    for (const auto& j : jpegs) largest = std::max<quint32>(largest, quint32(j.size()));

    QByteArray avih;
    le32(avih, quint32(1000000 / fps));  // microseconds per frame
    le32(avih, largest * quint32(fps));
    le32(avih, 0);
    le32(avih, 0x10);  // has index
    le32(avih, quint32(frames));
    le32(avih, 0);
    le32(avih, 1);  // streams
    le32(avih, largest);
    le32(avih, quint32(width));
    le32(avih, quint32(height));
    for (int i = 0; i < 4; ++i) le32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    le32(strh, 0);  // flags
    le16(strh, 0);
    le16(strh, 0);
    le32(strh, 0);  // initial frames
    le32(strh, 1);  // scale
    le32(strh, quint32(fps));  // rate
    le32(strh, 0);  // start
    le32(strh, quint32(frames));
    le32(strh, largest);
    le32(strh, 0xFFFFFFFF);  // quality
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    le16(strh, quint16(width));
    le16(strh, quint16(height));

    QByteArray strf;
    le32(strf, 40);
    le32(strf, quint32(width));
    le32(strf, quint32(height));
    le16(strf, 1);
    le16(strf, 24);
    strf += QByteArray("MJPG", 4);
    le32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i) le32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi, idx;
    quint32 offset = 4;  // from the "movi" type
    for (const auto& j : jpegs) {
        const QByteArray c = chunk("00dc", j);
        idx += QByteArray("00dc", 4);
        le32(idx, 0x10);  // key frame
        le32(idx, offset);
        le32(idx, quint32(j.size()));
        offset += quint32(c.size());
        movi += c;
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray out("RIFF", 4);
    le32(out, quint32(body.size()));
    return out + body;
}

}  // namespace halvex::test
