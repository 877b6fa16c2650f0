/*
 * Checks the payment text field by field, and then the picture made from it, which is rendered,
 * scanned with the ZBar decoder and split again at its line breaks. Tests of the text alone index
 * the lines that buildSepaPaymentQrPayload returns. Tests of the cuts go through decodedFields,
 * which gives an empty list when rendering or scanning fails, so they assert eleven fields before
 * they index. Lengths come in three units that must not be mixed up: UTF-16 units, code points and
 * UTF-8 bytes.
 */
#include "data/billing/money/payment_qr.h"

#include <gtest/gtest.h>

#include <zbar.h>

namespace halvex {
namespace {

// The texts of all QR codes a real decoder finds in the image, as the bytes it read (UTF-8).
QStringList decodeQr(const QImage& picture) {
    using namespace zbar;  // the C interface lives in this namespace under C++
    // One byte of brightness per pixel, which is the layout the Y800 format set below stands for.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // Qt pads scan lines to a multiple of four bytes, so the rows are copied one by one at their
    // visible width. Copying the whole buffer would skew the picture whenever the width is not
    // such a multiple.
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE addresses all symbologies at once. Everything is switched off first and QR on
    // afterwards; the other way round QR would be off too.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Binary mode hands out the bytes as they stand in the code. Without it ZBar guesses an
    // encoding and may convert the text, which could change the umlauts.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    // Without a cleanup handler the image only borrows the buffer, so `pixels` must stay alive and
    // unchanged until the scan is done.
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, image);
    QStringList out;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        if (zbar_symbol_get_type(s) == ZBAR_QRCODE)
            out << QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
    // The symbols belong to the image, so it may go only after the loop has copied their texts.
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}

// The input has blanks around the values, a lower-case BIC and an IBAN in groups of four; the text
// has them trimmed, in capitals and joined. 123.4 gets its second decimal, and the two empty lines
// keep the remittance at index 10.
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
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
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
    // The pair "\r\n" turns into one space, not two.
    EXPECT_EQ(broken[10], u"R1 R2"_qs);
}

TEST(PaymentQrTest, DecoderReadsTheFieldsBack) {
    const QString payload = buildSepaPaymentQrPayload(u"COBADEFFXXX"_qs, u"DE89 3704 0044 0532 0130 00"_qs,
                                                      u"Praxis für Physiotherapie Weiß"_qs, u"R2512-1042"_qs, 86.75);
    const QImage image = qrCodeImage(payload, 4);
    ASSERT_FALSE(image.isNull());
    const QStringList decoded = decodeQr(image);
    // The decoder must find exactly one code, otherwise decoded[0] is missing or ambiguous.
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

// The payload's fields as a banking app reads them from the rendered code.
QStringList decodedFields(const QString& payload) {
    const QImage image = qrCodeImage(payload, 4);
    // Both failures give an empty list, which the callers' check for eleven fields turns into a
    // failed test.
    if (image.isNull()) return {};
    const QStringList decoded = decodeQr(image);
    if (decoded.size() != 1) return {};
    // EXPECT rather than ASSERT: the latter returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(decoded[0], payload);
    return decoded[0].split(u'\n');
}

// Counts code points: toUcs4 joins a surrogate pair into one entry, so U+1F9B4 counts 1 where
// size() gives 2.
int characters(const QString& s) { return int(s.toUcs4().size()); }

// Whole characters only: no lone surrogate, and the UTF-8 bytes read back to the same text.
void expectWholeCharacters(const QString& s) {
    // A failing ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate()) {
            ASSERT_LT(i + 1, s.size());
            // The increment steps over the low half, which the next round would otherwise report
            // as a lone one.
            ASSERT_TRUE(s.at(++i).isLowSurrogate());
        } else {
            ASSERT_FALSE(s.at(i).isLowSurrogate()) << i;
        }
    }
    EXPECT_EQ(QString::fromUtf8(s.toUtf8()), s);
}

TEST(PaymentQrTest, NameAndRemittanceAreCutToTheFormatsCharacterLimits) {
    const QString name =
        u"Gemeinschaftspraxis für Physiotherapie und Krankengymnastik Jürgen Müller-Lüdenscheidt & Söhne GbR"_qs;
    const QString remittance =
        u"Rechnung R2603-17 über Krankengymnastik, Manuelle Lymphdrainage und Wärmetherapie "
        u"für Frau Gänßlein-Überschär, Behandlungszeitraum März bis Mai, bitte übergeben"_qs;
    // Guards the test data: with shorter texts the comparisons below would hold without any cut.
    ASSERT_GT(characters(name), 70);
    ASSERT_GT(characters(remittance), 140);
    const QString payload =
        buildSepaPaymentQrPayload(u"GENODEF1S04"_qs, u"DE02120300000000202051"_qs, name, remittance, 86.75);
    EXPECT_LE(payload.toUtf8().size(), 331);
    const QStringList fields = decodedFields(payload);
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields[5], name.left(70).trimmed());  // no surrogates here: 70 code units are 70 characters
    // The 140th character is the space after "bis", so the cut text ends at 139 characters once
    // trimmed. The name is cut inside a word, after "Mül".
    EXPECT_EQ(fields[10], remittance.left(140).trimmed());
    EXPECT_EQ(fields[4], u"GENODEF1S04"_qs);
    EXPECT_EQ(fields[6], u"DE02120300000000202051"_qs);

    // A character outside the basic plane counts once and is never split; a decomposed umlaut counts once.
    const QString emoji = QString::fromUcs4(U"\U0001F9B4", 1);  // two UTF-16 units, four UTF-8 bytes
    // 69 letters and the emoji are 70 characters but 71 UTF-16 units. A cut after 70 units would
    // keep only the first half of the pair.
    const QString atTheCut = QString(69, u'a') + emoji + u"bc"_qs;
    const QStringList cut = buildSepaPaymentQrPayload(u""_qs, u"DE02"_qs, atTheCut, u"R1"_qs, 1).split(u'\n');
    EXPECT_EQ(cut[5], QString(69, u'a') + emoji);
    expectWholeCharacters(cut[5]);
    // The "u" and its combining mark must be joined before counting; counted apart, the last "x"
    // would be lost.
    const QString decomposed = u"Mu\u0308ller"_qs + QString(64, u'x');  // 71 code points, 70 characters
    EXPECT_EQ(buildSepaPaymentQrPayload(u""_qs, u"DE02"_qs, decomposed, u"R1"_qs, 1).split(u'\n')[5],
              u"Müller"_qs + QString(64, u'x'));
}

TEST(PaymentQrTest, TheWholeTextStaysWithin331BytesAndDecodes) {
    // Umlauts take two bytes each: 70 + 140 characters of them are far over the byte limit.
    const QString name = QString(70, u'Ö');
    // 140 characters in 9 + 2 * 131 = 271 bytes; the name above has 140 bytes.
    const QString remittance = u"R2603-17 "_qs + QString(131, u'ä');
    // 35 + 36 = 71 characters, one over the limit, in 70 + 144 = 214 bytes. So both the character
    // cut and the byte cut have to act on it.
    const QString emojiName = QString(35, u'ü') + QString::fromUcs4(U"\U0001F9B4\U0001F9B4\U0001F9B4", 3).repeated(12);
    struct Case {
        QString name;
        QString remittance;
    };
    for (const Case& c : {Case{name, remittance}, Case{emojiName, remittance}}) {
        const QString payload = buildSepaPaymentQrPayload(u"COBADEFFXXX"_qs, u"DE89 3704 0044 0532 0130 00"_qs, c.name,
                                                          c.remittance, 123456.78);
        // The other fields and the ten line breaks take 65 bytes, which leaves 266 for name and
        // remittance. The first case would need 65 + 140 + 271 = 476 without the byte limit.
        EXPECT_LE(payload.toUtf8().size(), 331);
        const QStringList fields = decodedFields(payload);
        ASSERT_EQ(fields.size(), 11);
        expectWholeCharacters(fields[5]);
        expectWholeCharacters(fields[10]);
        // A prefix of the input shows that characters were taken from the end only.
        EXPECT_TRUE(c.name.startsWith(fields[5]));
        EXPECT_TRUE(c.remittance.startsWith(fields[10]));
        EXPECT_LE(characters(fields[5]), 70);
        EXPECT_LE(characters(fields[10]), 140);
        EXPECT_EQ(fields[7], u"EUR123456.78"_qs);
        // Not shortened further than it must be (one character of at most four bytes too many).
        EXPECT_GT(payload.toUtf8().size(), 331 - 4);
    }
    // A short name and remittance are kept whole.
    const QString fits = buildSepaPaymentQrPayload(u""_qs, u"DE02"_qs, u"Ömer Öztürk"_qs, u"R1"_qs, 1);
    EXPECT_EQ(fits.split(u'\n')[5], u"Ömer Öztürk"_qs);
}

TEST(PaymentQrTest, AnOverlongBicOrIbanIsLeftOutNotCut) {
    const QStringList lines =
        buildSepaPaymentQrPayload(u"COBADEFFXXXX"_qs, u"DE89 3704 0044 0532 0130 0012 3456 7890 123"_qs, u"Praxis"_qs,
                                  u"R1"_qs, 1)
            .split(u'\n');
    // A field that is left out keeps its empty line, so the fields after it stay at their index.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[4], u""_qs);
    EXPECT_EQ(lines[6], u""_qs);  // 35 characters
    // The limit is inclusive: 34 characters still pass whole, one more empties the field as above.
    const QString longest = u"MT84MALT011000012345MTLCAST001S"_qs + u"ABC"_qs;  // 34 characters
    EXPECT_EQ(buildSepaPaymentQrPayload(u"COBADEFF"_qs, longest, u"P"_qs, u"R"_qs, 1).split(u'\n')[6], longest);
}

}  // namespace
}  // namespace halvex
