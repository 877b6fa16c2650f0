#include "data/billing/money/payment_qr.h"

#include <QStringList>

#include <qrencode.h>

#include <memory>

namespace halvex {

namespace {

// Limits of the EPC guidelines: fields in characters (Unicode code points), the whole text in bytes.
constexpr int kMaxBicChars = 11;
constexpr int kMaxIbanChars = 34;
constexpr int kMaxNameChars = 70;
constexpr int kMaxRemittanceChars = 140;
constexpr qsizetype kMaxPayloadBytes = 331;

// One line of the code: a line break inside a value would shift every following field. Composed
// form, so that an umlaut typed as letter and diaeresis counts as one character.
QString field(QString value) {
    value.replace(u"\r\n"_qs, u" "_qs);
    value.replace(u'\n', u' ');
    value.replace(u'\r', u' ');
    return value.normalized(QString::NormalizationForm_C).trimmed();
}

int characterCount(const QString& value) { return int(value.toUcs4().size()); }

// The text without its last character; a surrogate pair goes as a whole.
void dropLastCharacter(QString& value) {
    if (value.isEmpty()) return;
    const qsizetype n = value.size();
    value.chop(n >= 2 && value.at(n - 1).isLowSurrogate() && value.at(n - 2).isHighSurrogate() ? 2 : 1);
}

// At most `max` characters, cut at a character boundary, without blanks left at the cut.
QString cutToCharacters(QString value, int max) {
    int count = characterCount(value);
    if (count <= max) return value;
    while (count-- > max) dropLastCharacter(value);
    return value.trimmed();
}

}  // namespace

QString buildSepaPaymentQrPayload(const QString& bic, const QString& iban, const QString& payeeName,
                                  const QString& remittance, double amountEuros) {
    QString name = cutToCharacters(field(payeeName), kMaxNameChars);
    if (name.isEmpty()) name = u"Praxis"_qs;
    QString text = cutToCharacters(field(remittance), kMaxRemittanceChars);
    if (text.isEmpty()) text = u"Rechnung"_qs;
    // A cut account or bank code could name another account: an over-long one is left out instead
    // (without a BIC the bank takes it from the IBAN; without an IBAN no app offers the transfer).
    QString bankCode = field(bic).toUpper();
    if (characterCount(bankCode) > kMaxBicChars) bankCode.clear();
    QString account = iban;
    account.remove(u' ');
    account = field(account);
    if (characterCount(account) > kMaxIbanChars) account.clear();
    QStringList lines = {
        u"BCD"_qs,
        u"002"_qs,
        u"1"_qs,
        u"SCT"_qs,
        bankCode,
        name,
        account,
        u"EUR"_qs + QString::number(amountEuros, 'f', 2),
        QString(),
        QString(),
        text,
    };
    // Over the byte limit (many multi-byte characters): shorten the longer of name and remittance.
    qsizetype bytes = lines.join(u'\n').toUtf8().size();
    QString& lineName = lines[5];
    QString& lineText = lines[10];
    while (bytes > kMaxPayloadBytes && !(lineName.isEmpty() && lineText.isEmpty())) {
        QString& longer = lineName.toUtf8().size() >= lineText.toUtf8().size() ? lineName : lineText;
        const qsizetype before = longer.toUtf8().size();
        dropLastCharacter(longer);
        bytes -= before - longer.toUtf8().size();
    }
    lineName = lineName.trimmed();
    lineText = lineText.trimmed();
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
