/*
 * Draws pages of text with known wording and positions, and packs them as JPEG bytes, so that
 * recognition can be checked against them. twoColumnPage gives the lines for drawPage, whose image
 * goes through jpeg and, for a turned photo, withOrientationTag. twoColumnReadingOrder reads the
 * same two lists, so page and expected answer change together.
 */
#include "recognition_test_pages.h"

#include "ui/shared/theme/app_fonts.h"

#include <QBuffer>
#include <QPainter>

namespace halvex::host::test {

namespace {

const std::vector<QString> kLeftColumn = {u"Krankenkasse AOK Bayern"_qs, u"Name Müller, Jürgen"_qs, u"Straße Hauptstraße 5"_qs,
                                          u"79098 Freiburg"_qs, u"Diagnose Lumbalgie"_qs, u"Ärztin Dr. Weiß"_qs};
// Must hold at least as many texts as kLeftColumn: both loops below count by the left list and
// index this one unchecked.
const std::vector<QString> kRightColumn = {u"Heilmittelverordnung"_qs, u"Krankengymnastik sechsmal"_qs,
                                           u"Wärmetherapie"_qs, u"Übungen für Zuhause"_qs, u"Behandlung zweimal"_qs,
                                           u"Hausbesuch nein"_qs};

}  // namespace

QImage drawPage(QSize size, const std::vector<PageLine>& lines, double fontShare) {
    loadAppFonts();
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = appFont(kRoboto, 400, size.height() * fontShare);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    // drawText takes the baseline while l.y gives the top of the box, hence the added ascent.
    for (const PageLine& l : lines)
        p.drawText(QPointF(l.x * size.width(), l.y * size.height() + metrics.ascent()), l.text);
    // Painting has to end before the image is handed out.
    p.end();
    return page;
}

QByteArray jpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return out;
}

QByteArray withOrientationTag(const QByteArray& jpeg, int orientation) {
    // APP1 "Exif" with a little-endian TIFF header and one IFD entry: Orientation (0x0112), SHORT, 1 value.
    const char exif[] = {'\xFF', '\xE1', 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                         'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
                         0x01, 0x00,
                         0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, char(orientation), 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00};
    // The segment goes directly behind the two-byte start marker. Its length 0x22 is 34: the 36
    // bytes of the array without their own marker.
    return jpeg.left(2) + QByteArray(exif, sizeof exif) + jpeg.mid(2);
}

std::vector<PageLine> twoColumnPage() {
    std::vector<PageLine> out;
    for (size_t i = 0; i < kLeftColumn.size(); ++i) {
        // Tops run 0.1, 0.165, 0.23, 0.295 and so on, left and right in turn.
        out.push_back({kLeftColumn[i], 0.06, 0.1 + 0.13 * double(i)});
        out.push_back({kRightColumn[i], 0.56, 0.165 + 0.13 * double(i)});
    }
    return out;
}

std::vector<QString> twoColumnReadingOrder() {
    std::vector<QString> out;
    for (size_t i = 0; i < kLeftColumn.size(); ++i) {
        out.push_back(kLeftColumn[i]);
        out.push_back(kRightColumn[i]);
    }
    return out;
}

}  // namespace halvex::host::test
