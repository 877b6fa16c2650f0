#include "data/billing/money/payment_qr.h"

#include <gtest/gtest.h>

#include <zbar.h>

namespace halvex {
namespace {

// The texts of all QR codes a real decoder finds in the image, as the bytes it read (UTF-8).
QStringList decodeQr(const QImage& picture) {
    using namespace zbar;  // the C interface lives in this namespace under C++
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, image);
    QStringList out;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        if (zbar_symbol_get_type(s) == ZBAR_QRCODE)
            out << QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}

TEST(PaymentQrTest, EpcCreditTransferText) {
    const QString text = buildSepaPaymentQrPayload(u" genodef1s04 "_qs, u" DE02 1203 0000 0000 2020 51 "_qs,
                                                   u" Physiopraxis Müller & Söhne "_qs, u" R2603-17 "_qs, 123.4);
    EXPECT_EQ(
        text,
        u"BCD\n002\n1\nSCT\nGENODEF1S04\nPhysiopraxis Müller & Söhne\nDE02120300000000202051\nEUR123.40\n\n\nR2603-17"_qs);
}

TEST(PaymentQrTest, EmptyNameAndRemittanceGetTheirDefaults) {
    const QStringList lines =
        buildSepaPaymentQrPayload(u""_qs, u"DE02120300000000202051"_qs, u"  "_qs, u""_qs, 0.5).split(u'\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[4], u""_qs);
    EXPECT_EQ(lines[5], u"Praxis"_qs);
    EXPECT_EQ(lines[7], u"EUR0.50"_qs);
    EXPECT_EQ(lines[8], u""_qs);
    EXPECT_EQ(lines[9], u""_qs);
    EXPECT_EQ(lines[10], u"Rechnung"_qs);
    // A line break inside a value stays inside its field.
    const QStringList broken =
        buildSepaPaymentQrPayload(u"X"_qs, u"DE02"_qs, u"Praxis\nAm Markt"_qs, u"R1\r\nR2"_qs, 1).split(u'\n');
    ASSERT_EQ(broken.size(), 11);
    EXPECT_EQ(broken[5], u"Praxis Am Markt"_qs);
    EXPECT_EQ(broken[10], u"R1 R2"_qs);
}

TEST(PaymentQrTest, DecoderReadsTheFieldsBack) {
    const QString payload = buildSepaPaymentQrPayload(u"COBADEFFXXX"_qs, u"DE89 3704 0044 0532 0130 00"_qs,
                                                      u"Praxis für Physiotherapie Weiß"_qs, u"R2512-1042"_qs, 86.75);
    const QImage image = qrCodeImage(payload, 4);
    ASSERT_FALSE(image.isNull());
    const QStringList decoded = decodeQr(image);
    ASSERT_EQ(decoded.size(), 1);
    const QStringList fields = decoded[0].split(u'\n');
    const QStringList expected = {u"BCD"_qs,
                                  u"002"_qs,
                                  u"1"_qs,
                                  u"SCT"_qs,
                                  u"COBADEFFXXX"_qs,
                                  u"Praxis für Physiotherapie Weiß"_qs,
                                  u"DE89370400440532013000"_qs,
                                  u"EUR86.75"_qs,
                                  u""_qs,
                                  u""_qs,
                                  u"R2512-1042"_qs};
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(decoded[0], payload);
}

}  // namespace
}  // namespace halvex
