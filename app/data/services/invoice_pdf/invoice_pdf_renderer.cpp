#include "data/services/invoice_pdf/invoice_pdf_renderer.h"

#include "data/billing/invoice_rules.h"
#include "data/billing/money/invoice_fees.h"
#include "data/billing/money/payment_qr.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_fonts.h"
#include "utils/date_time_formatting.h"

#include <QPainter>
#include <QRegularExpression>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace halvex {

using namespace pdf;

namespace invoice_pdf {

namespace {

constexpr QRgb kDefaultBrand = 0xFF088177;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

QColor hslToColor(double h, double s, double l) {
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double hp = std::fmod(h / 60.0, 2.0);
    const double x = c * (1 - std::abs(hp - 1));
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c;
        g = x;
    } else if (h < 120) {
        r = x;
        g = c;
    } else if (h < 180) {
        g = c;
        b = x;
    } else if (h < 240) {
        g = x;
        b = c;
    } else if (h < 300) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    return QColor::fromRgbF(float(clamp01(r + m)), float(clamp01(g + m)), float(clamp01(b + m)), 1.0f);
}

}  // namespace

QColor withLightness(const QColor& color, double lightness) {
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double d = mx - mn;
    double h = 0, s = 0;
    if (d > 0) {
        s = d / (1 - std::abs(mx + mn - 1));
        if (mx == r) {
            double q = std::fmod((g - b) / d, 6.0);
            if (q < 0) q += 6;
            h = 60 * q;
        } else if (mx == g) {
            h = 60 * ((b - r) / d + 2);
        } else {
            h = 60 * ((r - g) / d + 4);
        }
        if (h < 0) h += 360;
    }
    return hslToColor(h, std::min(1.0, s), clamp01(lightness));
}

QColor readableOnWhite(const QColor& color) {
    return pdfRelativeLuminance(color) > 0.28 ? withLightness(color, 0.34) : color;
}

InvoicePalette buildPalette(const std::optional<QString>& brandColor) {
    QColor brand = pdfColorFromHex(brandColor, kDefaultBrand);
    if (!brand.isValid()) brand = QColor::fromRgba(kDefaultBrand);
    const QColor accent = readableOnWhite(brand);
    return InvoicePalette{.accent = accent,
                          .onAccent = onPdfColor(accent),
                          .accentTint = withLightness(brand, 0.84),
                          .accentSurface = withLightness(brand, 0.90),
                          .accentLine = withLightness(brand, 0.76),
                          .accentLineStrong = withLightness(brand, 0.60),
                          .ink = QColor(0x16, 0x30, 0x2C),
                          .inkBody = QColor(0x4C, 0x63, 0x5E),
                          .inkMuted = QColor(0x5F, 0x7A, 0x74)};
}

InvoicePdfFonts loadFonts() { return {robotoRegular(), robotoBold(), robotoItalic(), newsreaderMedium()}; }

QString amount(qint64 cents) {
    const qint64 a = std::llabs(cents);
    return (cents < 0 ? u"-"_qs : QString()) + QString::number(a / 100) + u',' +
           QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
}

QString money(qint64 cents) { return amount(cents) + u" EUR"_qs; }

QString sanitize(QString text) {
    text.replace(u'–', u'-');
    text.replace(u'—', u'-');
    return text;
}

SplitCode splitCode(const QString& description) {
    const QString trimmed = description.trimmed();
    for (const QString sep : {u" – "_qs, u" — "_qs, u" - "_qs}) {
        const qsizetype at = trimmed.indexOf(sep);
        if (at < 1 || at > 20) continue;
        const QString code = trimmed.left(at).trimmed();
        const QString rest = trimmed.mid(at + sep.size()).trimmed();
        if (!code.isEmpty() && !rest.isEmpty()) return {code, rest};
    }
    return {QString(), trimmed};
}

namespace {

QString joinParts(std::initializer_list<std::optional<QString>> parts) {
    QStringList out;
    for (const auto& p : parts) {
        const QString t = p.value_or(QString()).trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out.join(u' ');
}

QString trimmed(const std::optional<QString>& s) { return s.value_or(QString()).trimmed(); }

}  // namespace

QString officeName(const Office& office) { return pdfFallback(office.name, u"Ihre Praxis"_qs); }

QString officeStreetLine(const Office& office) {
    const QString line = joinParts({office.street, office.houseNumber});
    return line.isEmpty() ? u"Musterstraße 1"_qs : line;
}

QString officeCityLine(const Office& office) {
    const QString line = joinParts({office.zip, office.city});
    return line.isEmpty() ? u"70173 Musterstadt"_qs : line;
}

QString contactLine(const Office& office) {
    QStringList parts;
    for (const auto& p : {office.phoneNumber, office.email})
        if (!trimmed(p).isEmpty()) parts << trimmed(p);
    return parts.join(u" · "_qs);
}

QString patientName(const std::optional<Patient>& patient, qint64 patientId,
                    const std::optional<Prescription>& prescription) {
    if (patient) {
        const QString name = QString(patient->firstName.trimmed() + u' ' + patient->lastName.trimmed()).trimmed();
        if (!name.isEmpty()) return name;
    }
    if (prescription) {
        const QString name = joinParts({prescription->firstName, prescription->lastName});
        if (!name.isEmpty()) return name;
    }
    return u"Patient "_qs + QString::number(patientId);
}

QString patientStreetLine(const std::optional<Patient>& patient, const std::optional<Prescription>& prescription) {
    if (patient) {
        const QString line = joinParts({patient->street, patient->houseNumber});
        if (!line.isEmpty()) return line;
    }
    if (prescription) {
        const QString line = joinParts({prescription->patientStreet, prescription->patientHouseNumber});
        if (!line.isEmpty()) return line;
    }
    return u"-"_qs;
}

QString patientCityLine(const std::optional<Patient>& patient, const std::optional<Prescription>& prescription) {
    if (patient) {
        const QString line = joinParts({patient->zip, patient->city});
        if (!line.isEmpty()) return line;
    }
    if (prescription) {
        const QString line = joinParts({prescription->patientZipCode, prescription->patientCity});
        if (!line.isEmpty()) return line;
    }
    return u"-"_qs;
}

QString resolvePatientTitle(const std::optional<QString>& title) {
    const QString stored = trimmed(title);
    if (stored.isEmpty()) return {};
    auto key = [](const QString& x) {
        QString out;
        for (const QChar c : x.toLower())
            if ((c >= u'a' && c <= u'z') || c == u'ä' || c == u'ö' || c == u'ü' || c == u'.') out += c;
        return out;
    };
    const QString wanted = key(stored);
    for (const auto& entry : EnumTable<TitleType>::entries) {
        if (key(entry.name.toString()) == wanted || key(entry.label.toString()) == wanted)
            return entry.member == TitleType::empty ? QString() : entry.label.toString();
    }
    return stored;
}

QString patientSalutation(const std::optional<Patient>& patient) {
    if (!patient) return {};
    const QString title = resolvePatientTitle(patient->title);
    if (!title.isEmpty()) return title;
    const QString gender = trimmed(patient->gender).toLower();
    if (gender == u"male" || gender == u"mann" || gender == u"männlich") return u"Herr"_qs;
    if (gender == u"female" || gender == u"frau" || gender == u"weiblich") return u"Frau"_qs;
    return {};
}

std::vector<FooterColumn> footerColumns(const Office& office) {
    auto prefixed = [](const QString& prefix, const std::optional<QString>& value) {
        const QString v = trimmed(value);
        return v.isEmpty() ? QString() : prefix + v;
    };
    QString nameLine = officeName(office);
    if (!trimmed(office.invoiceOwnerName).isEmpty()) nameLine += u" · Inh. "_qs + trimmed(office.invoiceOwnerName);
    auto kept = [](QStringList lines) {
        lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
        return lines;
    };
    return {
        {u"Praxis"_qs, kept({nameLine, officeStreetLine(office) + u", "_qs + officeCityLine(office),
                             prefixed(u"Tel. "_qs, office.phoneNumber), prefixed(u"Fax "_qs, office.fax)})},
        {u"Kontakt & Steuer"_qs, kept({trimmed(office.email), trimmed(office.website),
                                       prefixed(u"Steuer-Nr. "_qs, office.invoiceTaxNumber),
                                       prefixed(u"USt-IdNr. "_qs, office.invoiceVatId)})},
        {u"Bankverbindung"_qs, kept({trimmed(office.invoiceBankName), prefixed(u"IBAN "_qs, office.invoiceIban),
                                     prefixed(u"BIC "_qs, office.invoiceBic)})},
    };
}

QStringList letterParagraphs(const QString& text) {
    static const QRegularExpression blankLine(u"\n\\s*\n"_qs);
    QStringList out;
    for (const QString& part : text.split(blankLine)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QImage qrMemoryImage(const QString& payload) {
    constexpr int kSize = 120;
    const QByteArray bytes = payload.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || code->width <= 0) return {};
    const int modules = code->width;
    QImage image(kSize, kSize, QImage::Format_Grayscale8);
    image.fill(255);
    // Whole pixels per module keep every module square; the rest is a white margin around the code.
    const int perModule = kSize / modules;
    auto moduleAt = [&](int x, int y) { return (code->data[y * modules + x] & 1) != 0; };
    if (perModule >= 1) {
        const int offset = (kSize - perModule * modules) / 2;
        for (int y = 0; y < modules; ++y)
            for (int x = 0; x < modules; ++x)
                if (moduleAt(x, y))
                    for (int dy = 0; dy < perModule; ++dy) {
                        uchar* line = image.scanLine(offset + y * perModule + dy);
                        std::fill(line + offset + x * perModule, line + offset + (x + 1) * perModule, uchar(0));
                    }
    } else {
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
                if (moduleAt(px * modules / kSize, py * modules / kSize)) image.scanLine(py)[px] = 0;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace invoice_pdf

namespace {

using namespace invoice_pdf;

const PageSetup kPage{.margins = QMarginsF(50, 46, 50, 64)};

// Children side by side, wrapping onto further lines.
class WrapNode final : public Node {
public:
    WrapNode(std::vector<NodePtr> children, qreal spacing, qreal runSpacing)
        : m_children(std::move(children)), m_spacing(spacing), m_runSpacing(runSpacing) {}

    QSizeF measureAt(qreal maxWidth) const override {
        const Layout l = layOut(maxWidth);
        return {l.width, l.height};
    }
    void paint(QPainter& painter, const QRectF& box) const override {
        const Layout l = layOut(box.width());
        for (std::size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->paint(painter, QRectF(box.topLeft() + l.positions[i], l.sizes[i]));
    }

private:
    struct Layout {
        std::vector<QPointF> positions;
        std::vector<QSizeF> sizes;
        qreal width = 0;
        qreal height = 0;
    };
    Layout layOut(qreal maxWidth) const {
        Layout l;
        qreal x = 0, y = 0, lineHeight = 0;
        for (const NodePtr& child : m_children) {
            const QSizeF s = child->measure(maxWidth);
            if (x > 0 && x + s.width() > maxWidth + 0.01) {
                x = 0;
                y += lineHeight + m_runSpacing;
                lineHeight = 0;
            }
            l.positions.emplace_back(x, y);
            l.sizes.push_back(s);
            x += s.width() + m_spacing;
            lineHeight = std::max(lineHeight, s.height());
            l.width = std::max(l.width, x - m_spacing);
        }
        l.height = m_children.empty() ? 0 : y + lineHeight;
        return l;
    }
    std::vector<NodePtr> m_children;
    qreal m_spacing;
    qreal m_runSpacing;
};

NodePtr rule(qreal height, const QColor& color) {
    return custom(std::nullopt, height, [color](QPainter& p, const QRectF& r) { p.fillRect(r, color); });
}

std::optional<QImage> decodedImage(const std::optional<QByteArray>& bytes) {
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) return std::nullopt;
    return image;
}

// One document's fonts and colours with the text styles built from them.
struct Kit {
    InvoicePdfFonts fonts = loadFonts();
    InvoicePalette palette;

    TextStyle style(const FontFace& face, qreal size, const QColor& color, qreal letterSpacing = 0,
                    bool uppercase = false) const {
        return TextStyle{.face = face,
                         .size = size,
                         .color = color,
                         .letterSpacing = letterSpacing,
                         .uppercase = uppercase,
                         .fallbackFamilies = {fonts.regular.family}};
    }
    TextStyle body(const QColor& color, qreal size) const { return style(fonts.regular, size, color); }
    TextStyle bold(const QColor& color, qreal size) const { return style(fonts.bold, size, color); }

    PageTheme theme() const {
        return PageTheme{.base = fonts.regular, .bold = fonts.bold, .italic = fonts.italic, .fallback = {fonts.regular}};
    }

    NodePtr blockLabel(const QString& label) const {
        return text(label, style(fonts.bold, 9, palette.accent, 0.5, true));
    }

    NodePtr logo(const std::optional<QImage>& picture, const Office& office, bool compact) const {
        if (!picture) return text(officeName(office), bold(palette.ink, 17));
        const QSizeF fitted = QSizeF(picture->size()).scaled(QSizeF(230, compact ? 30 : 48), Qt::KeepAspectRatio);
        return image(*picture, fitted.width(), fitted.height(), Qt::AlignLeft | Qt::AlignVCenter);
    }

    NodePtr letterhead(const Office& office, const std::optional<QImage>& picture, bool compact) const {
        std::vector<NodePtr> right;
        if (picture) right.push_back(text(officeName(office), bold(palette.ink, 12.5), Qt::AlignRight));
        right.push_back(vspace(2));
        right.push_back(text(officeStreetLine(office) + u" · "_qs + officeCityLine(office), body(palette.inkBody, 8.5),
                             Qt::AlignRight));
        const QString contact = contactLine(office);
        if (!contact.isEmpty()) right.push_back(text(contact, body(palette.inkBody, 8.5), Qt::AlignRight));
        return column({row({logo(picture, office, compact), space(24, 0), flexSpace(),
                            column(std::move(right), 0, CrossAlign::End)},
                           0, CrossAlign::Center),
                       vspace(12), rule(1.5, palette.accentLineStrong)});
    }

    NodePtr footerColumn(const FooterColumn& c) const {
        std::vector<NodePtr> parts{text(c.title, style(fonts.bold, 8, palette.inkBody, 0.4, true)), vspace(3)};
        for (const QString& line : c.lines) parts.push_back(text(line, body(palette.inkMuted, 8.5)));
        return column(std::move(parts));
    }

    NodePtr footer(const Office& office) const {
        std::vector<NodePtr> columns;
        for (const FooterColumn& c : footerColumns(office)) columns.push_back(expanded(footerColumn(c)));
        return column({rule(1, palette.accentLine), vspace(10), row(std::move(columns), 0, CrossAlign::Start)});
    }

    // Sender line, salutation, name and address of the address window.
    NodePtr recipient(const Office& office, const InvoiceRecipient& to, qreal nameSize, qreal topInset) const {
        std::vector<NodePtr> parts;
        if (topInset > 0) parts.push_back(vspace(topInset));
        parts.push_back(text(officeName(office) + u" · "_qs + officeStreetLine(office) + u" · "_qs + officeCityLine(office),
                             body(palette.inkBody, 8.5)));
        parts.push_back(vspace(6));
        parts.push_back(rule(1, palette.accentLine));
        parts.push_back(vspace(12));
        if (!to.salutation.isEmpty()) parts.push_back(text(to.salutation, body(palette.inkMuted, 10)));
        parts.push_back(vspace(1));
        parts.push_back(text(to.name, body(palette.ink, nameSize)));
        parts.push_back(vspace(3));
        parts.push_back(text(to.streetLine, body(palette.inkBody, 10)));
        parts.push_back(text(to.cityLine, body(palette.inkBody, 10)));
        return column(std::move(parts));
    }
};

QString dateText(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

// The figures of one invoice document, computed before drawing.
struct Figures {
    QString number;
    qint64 total = 0;
    qint64 fee = 0;
    qint64 paid = 0;
    qint64 due = 0;
    qint64 open = 0;
    bool showPaid = false;
};

Figures figuresOf(const InvoicePdfData& data) {
    Figures f;
    f.number = resolveInvoiceNumber(data.invoice);
    f.total = resolveInvoiceTotalCents(data.invoice, data.items);
    if (data.documentType == InvoiceDocumentType::dunningNotice && !hasBookedDunningFee(data.items))
        f.fee = data.office.dunningFeeCents.value_or(0);
    f.paid = std::max<qint64>(0, data.paidCents);
    f.due = f.total + f.fee;
    f.open = std::max<qint64>(0, f.total + f.fee - f.paid);
    switch (data.documentType) {
    case InvoiceDocumentType::partialPayment: f.showPaid = true; break;
    case InvoiceDocumentType::paymentReminder:
    case InvoiceDocumentType::dunningNotice: f.showPaid = data.paidCents >= 1; break;
    case InvoiceDocumentType::invoice: break;
    }
    return f;
}

QString titleOf(InvoiceDocumentType type) {
    switch (type) {
    case InvoiceDocumentType::invoice: return u"Rechnung"_qs;
    case InvoiceDocumentType::paymentReminder: return u"Zahlungserinnerung"_qs;
    case InvoiceDocumentType::dunningNotice: return u"Mahnung"_qs;
    case InvoiceDocumentType::partialPayment: return u"Rechnung - Restzahlung"_qs;
    }
    return {};
}

class InvoiceBuilder {
public:
    InvoiceBuilder(const InvoicePdfData& data, InvoicePdfOptions options)
        : d(data), o(options), f(figuresOf(data)) {
        k.palette = buildPalette(data.office.brandColor);
        logoImage = decodedImage(data.logoBytes);
        scanImage = decodedImage(data.prescriptionImageBytes);
    }

    QByteArray render() const {
        Document document;
        MultiPage flow{.setup = kPage, .theme = k.theme(), .content = content()};
        if (!o.hideStationery) {
            const NodePtr footer = k.footer(d.office);
            flow.footer = [footer](const PageContext&) { return footer; };
        }
        document.add(std::move(flow));
        return document.render(titleOf(d.documentType) + u' ' + f.number);
    }

private:
    std::vector<NodePtr> content() const {
        std::vector<NodePtr> c;
        if (o.hideStationery)
            c.push_back(vspace(64));
        else if (o.letterWindowAddress)
            c.push_back(box(k.letterhead(d.office, logoImage, true), BoxStyle{.height = 46, .expand = true}));
        else
            c.push_back(k.letterhead(d.office, logoImage, false));
        c.push_back(vspace(o.letterWindowAddress ? 12 : 22));
        c.push_back(headGrid());
        c.push_back(vspace(26));
        c.push_back(docTitle());
        c.push_back(vspace(16));
        for (NodePtr& n : introSection()) c.push_back(std::move(n));
        const QStringList accident = accidentLines();
        if (!accident.isEmpty()) {
            for (const QString& line : accident) c.push_back(text(line, k.body(k.palette.inkBody, 10)));
            c.push_back(vspace(12));
        }
        c.push_back(itemsTable());
        c.push_back(vspace(16));
        c.push_back(totals());
        c.push_back(vspace(14));
        c.push_back(text(u"Die Umsatzsteuer ist befreit nach § 4 Nr. 14 Buchst. a UStG."_qs, k.body(k.palette.inkMuted, 9.5)));
        if (const QImage qr = qrImage(); !qr.isNull()) {
            c.push_back(vspace(22));
            c.push_back(payBlock(qr));
        }
        if (scanImage) {
            c.push_back(pageBreak());
            c.push_back(prescriptionPage());
        }
        return c;
    }

    InvoiceRecipient recipient() const {
        const InvoiceRecipient patient{.name = patientName(d.patient, d.invoice.patientId, d.prescription),
                                       .salutation = patientSalutation(d.patient),
                                       .streetLine = patientStreetLine(d.patient, d.prescription),
                                       .cityLine = patientCityLine(d.patient, d.prescription)};
        return invoiceRecipientFor(d.accidentInsurer ? &*d.accidentInsurer : nullptr, patient);
    }

    QStringList accidentLines() const {
        if (!d.accidentInsurer) return {};
        const Prescription* p = d.prescription ? &*d.prescription : nullptr;
        const QString accidentDate = p && p->accidentDate ? dateText(*p->accidentDate) : QString();
        const QString birthDate = d.patient && d.patient->birthDate ? dateText(*d.patient->birthDate) : QString();
        return accidentInsuranceLines(&*d.accidentInsurer, patientName(d.patient, d.invoice.patientId, d.prescription),
                                      birthDate, accidentDate, p ? p->caseNumber.value_or(QString()) : QString());
    }

    NodePtr metaRow(const QString& label, const QString& value) const {
        return column({vspace(4),
                       row({text(label, k.body(k.palette.inkMuted, 9)), space(12, 0),
                            expanded(text(value, k.bold(k.palette.ink, 9.5), Qt::AlignRight))},
                           0, CrossAlign::Center),
                       vspace(4)});
    }

    NodePtr metaTotalRow(const QString& label, const QString& value) const {
        return column({vspace(6), rule(1, k.palette.accentLineStrong), vspace(8),
                       row({text(label, k.body(k.palette.inkMuted, 10.5)), space(12, 0),
                            expanded(text(value, k.bold(k.palette.accent, 12), Qt::AlignRight))},
                           0, CrossAlign::Center)});
    }

    NodePtr headGrid() const {
        std::vector<NodePtr> meta{
            metaRow(u"Rechnungsdatum"_qs, dateText(d.invoice.createdAt)),
            metaRow(u"Rechnungsnummer"_qs, f.number),
            metaRow(u"Zahlungsziel"_qs, formatInvoicePaymentTerm(d.invoice.createdAt, d.office.paymentReminderAfterDays)),
        };
        if (d.documentType == InvoiceDocumentType::dunningNotice && f.fee > 0) {
            meta.push_back(metaRow(u"Rechnungsbetrag"_qs, money(f.total)));
            meta.push_back(metaRow(u"Mahngebühr"_qs, money(f.fee)));
        }
        if (f.showPaid) {
            meta.push_back(metaRow(u"Rechnungsbetrag"_qs, money(f.total)));
            meta.push_back(metaRow(u"Bereits gezahlt"_qs, money(f.paid)));
            meta.push_back(metaTotalRow(u"Offener Betrag"_qs, money(f.open)));
        } else {
            meta.push_back(metaTotalRow(u"Zu zahlen"_qs, money(f.due)));
        }
        const NodePtr metaBox = box(column(std::move(meta)), BoxStyle{.width = 210,
                                                                      .padding = QMarginsF(16, 12, 16, 12),
                                                                      .fill = k.palette.accentSurface,
                                                                      .border = k.palette.accentLine,
                                                                      .borderWidth = 1,
                                                                      .radius = 12});
        return row({expanded(k.recipient(d.office, recipient(), 13, o.letterWindowAddress ? 6.7 : 0)), space(30, 0), metaBox},
                   0, CrossAlign::Start);
    }

    NodePtr docTitle() const {
        return row({text(titleOf(d.documentType), k.style(k.fonts.heading, 20, k.palette.ink)), space(10, 0),
                    column({text(u"Nr. "_qs + f.number, k.body(k.palette.inkMuted, 10.5)), vspace(3)}, 0, CrossAlign::Start)},
                   0, CrossAlign::End);
    }

    std::vector<Timestamp> treatmentDates() const {
        if (auto stored = d.invoice.serviceDateList(); stored && !stored->empty()) return *stored;
        std::vector<Timestamp> out;
        for (const Appointment& a : d.appointments) out.push_back(a.start);
        return out;
    }

    std::vector<NodePtr> introSection() const {
        std::vector<NodePtr> c{k.blockLabel(u"Behandlungstermine"_qs), vspace(9)};
        const std::vector<Timestamp> dates = treatmentDates();
        if (dates.empty()) {
            c.push_back(text(u"Keine abrechenbaren Termine vorhanden."_qs, k.body(k.palette.inkMuted, 10)));
        } else {
            std::vector<NodePtr> chips;
            for (const Timestamp& t : dates)
                chips.push_back(box(text(dateText(t), k.body(k.palette.inkBody, 9.5)),
                                    BoxStyle{.padding = QMarginsF(9, 4, 9, 4),
                                             .fill = k.palette.accentSurface,
                                             .border = k.palette.accentLine,
                                             .borderWidth = 1,
                                             .radius = 7}));
            c.push_back(std::make_shared<WrapNode>(std::move(chips), 7, 7));
        }
        c.push_back(vspace(18));
        switch (d.documentType) {
        case InvoiceDocumentType::invoice:
        case InvoiceDocumentType::partialPayment: c.push_back(basisIntro()); break;
        case InvoiceDocumentType::paymentReminder:
        case InvoiceDocumentType::dunningNotice:
            c.push_back(box(text(sanitize(documentIntro()), k.body(k.palette.inkBody, 10)),
                            BoxStyle{.expand = true,
                                     .padding = QMarginsF(14, 11, 14, 11),
                                     .fill = k.palette.accentTint,
                                     .radius = 8}));
            break;
        }
        c.push_back(vspace(18));
        return c;
    }

    NodePtr basisIntro() const {
        std::vector<Span> spans;
        const TextStyle regular = k.body(k.palette.inkBody, 10);
        const Prescription* p = d.prescription ? &*d.prescription : nullptr;
        const bool showBasis = p && (!trimmed(p->doctor).isEmpty() || p->date);
        if (showBasis) {
            spans.push_back({u"Grundlage: "_qs, k.bold(k.palette.ink, 10)});
            const QString doctor = trimmed(p->doctor).isEmpty() ? u"dem verordnenden Arzt"_qs : trimmed(p->doctor);
            spans.push_back({u"Behandlungen aufgrund des Rezepts von "_qs + doctor + u" vom "_qs +
                                 (p->date ? dateText(*p->date) : u"-"_qs) + u". "_qs,
                             regular});
        }
        spans.push_back({u"Ich erlaube mir, folgende Leistungen zu berechnen:"_qs, regular});
        return richText(std::move(spans));
    }

    QString documentIntro() const {
        if (d.documentType == InvoiceDocumentType::dunningNotice)
            return u"Trotz unserer Zahlungserinnerung ist die unten aufgeführte Rechnung weiterhin offen. Wir bitten Sie, den ausstehenden Betrag inklusive Mahngebühr innerhalb der nächsten "_qs +
                   QString::number(d.office.invoiceDunningAfterDays.value_or(30)) + u" Tage zu begleichen."_qs;
        return u"Wir möchten Sie freundlich daran erinnern, dass die unten aufgeführte Rechnung noch offen ist. Vermutlich ist sie Ihrer Aufmerksamkeit entgangen – wir bitten Sie, den Betrag in den nächsten Tagen zu begleichen."_qs;
    }

    static QString trimmed(const std::optional<QString>& s) { return s.value_or(QString()).trimmed(); }

    NodePtr itemsTable() const {
        const TextStyle headStyle = k.style(k.fonts.bold, 8.5, k.palette.inkMuted, 0.4, true);
        auto headerCell = [&](const QString& label, Qt::Alignment align) {
            return column({box(text(label, headStyle, align), BoxStyle{.padding = QMarginsF(2, 0, 2, 8)}),
                           rule(1.2, k.palette.accentLineStrong)});
        };
        std::vector<std::vector<NodePtr>> rows;
        auto cell = [&](NodePtr content, bool first) {
            std::vector<NodePtr> parts;
            if (!first) parts.push_back(rule(0.8, k.palette.accentLine));
            parts.push_back(box(std::move(content), BoxStyle{.padding = QMarginsF(2, 10, 2, 10)}));
            return column(std::move(parts));
        };
        auto bodyCell = [&](const QString& t, Qt::Alignment align) { return text(t, k.body(k.palette.inkBody, 10), align); };
        auto amountCell = [&](qint64 cents) { return text(amount(cents), k.bold(k.palette.ink, 10), Qt::AlignRight); };
        auto descCell = [&](const QString& description) {
            const SplitCode split = splitCode(description);
            std::vector<NodePtr> parts;
            if (!split.code.isEmpty()) {
                parts.push_back(box(text(split.code, k.style(k.fonts.bold, 8.5, k.palette.accent, 0.3)),
                                    BoxStyle{.padding = QMarginsF(6, 2, 6, 2), .fill = k.palette.accentTint, .radius = 5}));
                parts.push_back(vspace(4));
            }
            parts.push_back(text(sanitize(split.rest), k.body(k.palette.ink, 10)));
            return column(std::move(parts), 0, CrossAlign::Start);
        };
        auto itemRow = [&](NodePtr desc, qint64 quantity, qint64 unit, qint64 total) {
            const bool first = rows.empty();
            rows.push_back({cell(std::move(desc), first), cell(bodyCell(QString::number(quantity), Qt::AlignHCenter), first),
                            cell(bodyCell(unit >= 1 ? amount(unit) : QString(), Qt::AlignRight), first),
                            cell(amountCell(total), first)});
        };
        for (const InvoiceItem& item : d.items)
            itemRow(descCell(item.description), item.quantity, item.unitPriceCents, item.totalCents);
        if (f.fee > 0) itemRow(text(u"Mahngebühr"_qs, k.body(k.palette.inkBody, 10)), 1, f.fee, f.fee);
        std::vector<NodePtr> header{headerCell(u"Leistung"_qs, Qt::AlignLeft), headerCell(u"Anzahl"_qs, Qt::AlignHCenter),
                                    headerCell(u"Einzelpreis"_qs, Qt::AlignRight), headerCell(u"Betrag"_qs, Qt::AlignRight)};
        return table({{.ratio = 3}, {.ratio = 1}, {.ratio = 1.3}, {.ratio = 1.3}}, std::move(header), std::move(rows),
                     TableStyle{.cellPadding = QMarginsF(0, 0, 0, 0), .cellAlign = CrossAlign::Start});
    }

    NodePtr totals() const {
        std::vector<NodePtr> parts;
        if (f.showPaid) {
            parts.push_back(box(row({text(u"Bereits gezahlt"_qs, k.body(k.palette.inkBody, 10.5)), space(8, 0),
                                     expanded(text(u"- "_qs + money(f.paid), k.body(k.palette.ink, 10.5), Qt::AlignRight))},
                                    0, CrossAlign::Center),
                                BoxStyle{.expand = true, .padding = QMarginsF(12, 5, 12, 5)}));
            parts.push_back(vspace(6));
        }
        const QString label = f.showPaid ? u"Offener Betrag"_qs : u"Gesamtbetrag"_qs;
        const qint64 value = f.showPaid ? f.open : f.due;
        parts.push_back(box(row({text(label, k.bold(k.palette.onAccent, 11)), space(8, 0),
                                 expanded(text(money(value), k.bold(k.palette.onAccent, 12.5), Qt::AlignRight))},
                                0, CrossAlign::Center),
                            BoxStyle{.expand = true, .padding = QMarginsF(14, 10, 14, 10), .fill = k.palette.accent, .radius = 10}));
        return row({flexSpace(), box(column(std::move(parts)), BoxStyle{.width = 250})});
    }

    QImage qrImage() const {
        // Without the practice's account a banking app cannot offer the transfer: no payment block.
        const QString iban = trimmed(d.office.invoiceIban);
        if (f.open < 1 || iban.isEmpty()) return {};
        const QString payload = buildSepaPaymentQrPayload(trimmed(d.office.invoiceBic), iban, officeName(d.office),
                                                          f.number, double(f.open) / 100.0);
        return qrMemoryImage(payload);
    }

    NodePtr payBlock(const QImage& qr) const {
        const NodePtr code = custom(80, 80, [qr](QPainter& p, const QRectF& r) {
            // Unsmoothed, so that the modules stay sharp when the page is rasterised.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawImage(r, qr);
        });
        const NodePtr qrBox = box(code, BoxStyle{.width = 92,
                                                 .height = 92,
                                                 .padding = QMarginsF(6, 6, 6, 6),
                                                 .fill = Qt::white,
                                                 .border = k.palette.accentLineStrong,
                                                 .borderWidth = 1,
                                                 .radius = 10});
        const QString hint = d.salutation() == Salutation::formal
                                 ? u"Scannen Sie den Code mit Ihrer Banking-App - Empfänger, IBAN und Betrag sind bereits hinterlegt. Zahlbar sofort ohne Abzug auf das unten genannte Konto."_qs
                                 : u"Scanne den Code mit deiner Banking-App - Empfänger, IBAN und Betrag sind bereits hinterlegt. Zahlbar sofort ohne Abzug auf das unten genannte Konto."_qs;
        const NodePtr words = column({text(u"Bequem per QR-Code bezahlen"_qs, k.bold(k.palette.ink, 11.5)), vspace(4),
                                      text(hint, k.body(k.palette.inkBody, 9.5))});
        return box(row({qrBox, space(20, 0), expanded(words)}, 0, CrossAlign::Center),
                   BoxStyle{.expand = true,
                            .padding = QMarginsF(20, 18, 20, 18),
                            .fill = k.palette.accentSurface,
                            .border = k.palette.accentLine,
                            .borderWidth = 1,
                            .radius = 14});
    }

    NodePtr prescriptionPage() const {
        // One node, so that label and picture stay on the page of their own.
        const qreal innerWidth = kPage.pointSize().width() - kPage.margins.left() - kPage.margins.right() - 12;
        return box(column({k.blockLabel(u"Rezept"_qs), vspace(10),
                           box(image(*scanImage, innerWidth, 640 - 12),
                               BoxStyle{.height = 640,
                                        .expand = true,
                                        .padding = QMarginsF(6, 6, 6, 6),
                                        .border = k.palette.accentLineStrong,
                                        .borderWidth = 1,
                                        .radius = 12})}),
                   BoxStyle{.expand = true});
    }

    const InvoicePdfData& d;
    InvoicePdfOptions o;
    Figures f;
    Kit k;
    std::optional<QImage> logoImage;
    std::optional<QImage> scanImage;
};

}  // namespace

QByteArray InvoicePdfRenderer::buildPdf(const InvoicePdfData& data, InvoicePdfOptions options) const {
    return InvoiceBuilder(data, options).render();
}

QByteArray InvoicePdfRenderer::buildLetterPdf(const QString& letterText, bool hideStationery,
                                              const std::optional<QByteArray>& logoBytes, const Office& office,
                                              const Patient& patient) const {
    Kit k;
    k.palette = buildPalette(office.brandColor);
    const std::optional<QImage> logo = decodedImage(logoBytes);
    std::vector<NodePtr> c;
    c.push_back(hideStationery ? vspace(64) : k.letterhead(office, logo, false));
    c.push_back(vspace(22));
    const std::optional<Patient> p = patient;
    const InvoiceRecipient to{.name = patientName(p, patient.id.value_or(0), std::nullopt),
                              .salutation = patientSalutation(p),
                              .streetLine = patientStreetLine(p, std::nullopt),
                              .cityLine = patientCityLine(p, std::nullopt)};
    c.push_back(k.recipient(office, to, 10, 0));
    c.push_back(vspace(26));
    c.push_back(text(sanitize(u"Geburtstagsgruß"_qs), k.style(k.fonts.heading, 20, k.palette.ink)));
    c.push_back(vspace(18));
    for (const QString& paragraph : letterParagraphs(letterText)) {
        c.push_back(text(sanitize(paragraph), k.body(k.palette.ink, 11)));
        c.push_back(vspace(12));
    }
    MultiPage flow{.setup = kPage, .theme = k.theme(), .content = std::move(c)};
    if (!hideStationery) {
        const NodePtr footer = k.footer(office);
        flow.footer = [footer](const PageContext&) { return footer; };
    }
    Document document;
    document.add(std::move(flow));
    return document.render(u"Geburtstagsgruß"_qs);
}

}  // namespace halvex
