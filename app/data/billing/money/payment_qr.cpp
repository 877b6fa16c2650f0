#include "data/billing/money/payment_qr.h"

#include <QStringList>

#include <qrencode.h>

#include <memory>

namespace halvex {

namespace {

// One line of the code: a line break inside a value would shift every following field.
QString field(QString value) {
    value.replace(u"\r\n"_qs, u" "_qs);
    value.replace(u'\n', u' ');
    value.replace(u'\r', u' ');
    return value.trimmed();
}

}  // namespace

QString buildSepaPaymentQrPayload(const QString& bic, const QString& iban, const QString& payeeName,
                                  const QString& remittance, double amountEuros) {
    QString name = field(payeeName);
    if (name.isEmpty()) name = u"Praxis"_qs;
    QString text = field(remittance);
    if (text.isEmpty()) text = u"Rechnung"_qs;
    QString account = iban;
    account.remove(u' ');
    const QStringList lines = {
        u"BCD"_qs,
        u"002"_qs,
        u"1"_qs,
        u"SCT"_qs,
        field(bic).toUpper(),
        name,
        field(account),
        u"EUR"_qs + QString::number(amountEuros, 'f', 2),
        QString(),
        QString(),
        text,
    };
    return lines.join(u'\n');
}

QImage qrCodeImage(const QString& text, int pixelsPerModule) {
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || pixelsPerModule < 1) return {};
    constexpr int kQuietZone = 4;
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * pixelsPerModule, modules * pixelsPerModule, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1)) continue;
            const int px = (x + kQuietZone) * pixelsPerModule;
            const int py = (y + kQuietZone) * pixelsPerModule;
            for (int dy = 0; dy < pixelsPerModule; ++dy) {
                uchar* row = image.scanLine(py + dy);
                std::fill(row + px, row + px + pixelsPerModule, uchar(0));
            }
        }
    }
    return image;
}

}  // namespace halvex
