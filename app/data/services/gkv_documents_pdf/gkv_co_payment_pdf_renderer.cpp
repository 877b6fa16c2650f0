/*
 * Lays out the three German co-payment letters and returns each as PDF bytes. A build method wraps
 * the caller's data in a Frame, collects label and value rows, and hands its text nodes to
 * Frame::render, which puts the letterhead in front and the footer below. Nothing is loaded or
 * stored here: the office, logo bytes, dates and attempts must be filled in beforehand. Optional
 * values that are empty or null mostly drop their row, so the same code serves complete and sparse
 * records.
 */
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_renderer.h"

#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"

namespace halvex {

using namespace pdf;

namespace {

const QColor kRowLine(0xE0, 0xE0, 0xE0);

// An invalid date becomes an empty string, so the build methods test isValid() before they add the
// row of a date that may be null.
QString shownDate(const QDate& d) { return d.toString(u"dd.MM.yyyy"_qs); }

// The shared look of the three letters. Each build method makes its own Frame as a local, so no
// state passes from one letter to the next.
struct Frame {
    // Held by reference: a Frame must not outlive the data it was made from.
    const GkvCoPaymentPdfData& data;
    BrandedPdfFonts fonts = BrandedPdfFonts::load();
    // Initialised from fonts, so it has to stay declared below it; members are initialised in the
    // order of declaration.
    PdfBodyStyle body = fonts.boundBodyStyle();

    TextStyle title(qreal size) const { return TextStyle{.face = fonts.titleFont, .size = size, .color = kPdfTextColor}; }

    // Letterhead and address. On the practice's own stationery the sender line is left out, but
    // the logo row is still built, so the address keeps its place below the printed letterhead.
    NodePtr header() const {
        const bool own = data.office.usesOwnLetterStationery;
        std::optional<QImage> logo;
        if (data.logoBytes) {
            // Bytes that Qt can't decode give a null image. The logo then stays empty and the
            // letter is built without it instead of failing.
            QImage picture = QImage::fromData(*data.logoBytes);
            if (!picture.isNull()) logo = std::move(picture);
        }
        std::vector<NodePtr> parts{buildBrandedPdfLogoRow(own, logo), vspace(16)};
        if (!own) {
            parts.push_back(text(brandedPdfSenderLine(data.office), body({.size = 9})));
            parts.push_back(vspace(8));
        }
        parts.push_back(text(data.recipientName, body({})));
        // An empty street or city line is skipped, so it leaves no blank line in the address. The
        // name above is added without such a test.
        for (const QString& line : {data.recipientStreetLine, data.recipientCityLine})
            if (!line.isEmpty()) parts.push_back(text(line, body({})));
        return column(std::move(parts));
    }

    // One table row per pair, in the order given. The ratios share the width as 1.4 of 4.0, so
    // labels get 35 % and values 65 %. With the line under the last row too, five rows show five
    // lines.
    NodePtr keyValueTable(const std::vector<std::pair<QString, QString>>& rows) const {
        const TextStyle label = body({.bold = true});
        const TextStyle value = body({});
        std::vector<std::vector<NodePtr>> cells;
        for (const auto& [l, v] : rows) cells.push_back({text(l, label), text(v, value)});
        return table({{.ratio = 1.4}, {.ratio = 2.6}}, std::nullopt, std::move(cells),
                     TableStyle{.cellPadding = QMarginsF(2, 6, 2, 6),
                                .lineColor = kRowLine,
                                .lineWidth = 0.5,
                                .cellAlign = CrossAlign::Start,
                                .lineUnderLastRow = true});
    }

    NodePtr footer() const {
        // The empty box keeps the 82 pt height, so the body ends at the same place with either
        // kind of paper and nothing is drawn over a preprinted footer.
        if (data.office.usesOwnLetterStationery) return box(nullptr, BoxStyle{.height = 82, .expand = true});
        const QColor brand = pdfColorFromHex(data.office.brandColor);
        // The function at the end returns its text unchanged, so the practice details appear as
        // stored.
        return box(brandedPracticeBox(body, brand, onPdfColor(brand), data.office, [](const QString& s) { return s; }),
                   BoxStyle{.height = 82, .expand = true, .align = Qt::AlignBottom});
    }

    // Takes the nodes by value and moves them behind the header, which keeps the callers' order.
    // documentTitle goes to the document, not into the visible text.
    QByteArray render(std::vector<NodePtr> bodyNodes, const QString& documentTitle) const {
        std::vector<NodePtr> content{header(), vspace(24)};
        for (NodePtr& n : bodyNodes) content.push_back(std::move(n));
        // The content ends 114 pt above the page's foot; the footer's 82 pt box takes the room below
        // it, 32 pt above the edge.
        Document doc;
        // The footer node is built once, and the lambda hands out that same node whatever page
        // context it gets. It therefore can't show anything that differs by page, such as a page
        // number.
        doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(32, 26, 32, 32)},
                          .theme = fonts.theme(),
                          .content = std::move(content),
                          .footer = [node = footer()](const PageContext&) { return node; }});
        return doc.render(documentTitle);
    }

    // A missing number and one of blanks both come out empty, which callers take as the sign to
    // leave the row out.
    QString ik() const { return data.office.ik.value_or(QString()).trimmed(); }
};

}  // namespace

QString gkvCoPaymentMoney(qint64 cents) {
    // The sign is taken off before the split, since / and % on a negative number would give a
    // negative remainder and lose the sign below one euro. -1999 becomes 1999, then 19 and 99,
    // shown as "-19,99 EUR"; 5 becomes 0 and a padded "05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_qs : QString()) + QString::number(magnitude / 100) + u',' +
           QString::number(magnitude % 100).rightJustified(2, u'0') + u" EUR"_qs;
}

QByteArray GkvCoPaymentPdfRenderer::buildReceipt(const GkvCoPaymentPdfData& data) const {
    const Frame f{data};
    // These two rows are fixed. Without a receipt number the first one stays, with an empty value.
    std::vector<std::pair<QString, QString>> rows{{u"Quittungsnummer"_qs, data.receiptNumber.value_or(QString())},
                                                  {u"Zahlung erhalten am"_qs, shownDate(data.documentDate)}};
    // A null date would leave a label with nothing beside it, so the row goes instead.
    if (data.prescriptionDate.isValid()) rows.emplace_back(u"Verordnung vom"_qs, shownDate(data.prescriptionDate));
    rows.emplace_back(u"Betrag"_qs, gkvCoPaymentMoney(data.amountCents));
    if (!f.ik().isEmpty()) rows.emplace_back(u"IK der Praxis"_qs, f.ik());
    return f.render(
        {text(u"Quittung über die gesetzliche Zuzahlung"_qs, f.title(16)), vspace(16), f.keyValueTable(rows), vspace(20),
         text(data.recipientName +
                  u" hat die gesetzliche Zuzahlung nach § 32 Abs. 2 in Verbindung mit § 61 SGB V (10 % der "
                  u"Heilmittelkosten zuzüglich 10 EUR je Verordnung) für die oben genannte Verordnung geleistet."_qs,
              f.body({})),
         vspace(12),
         text(u"Hinweis: Wurde zu viel Zuzahlung entrichtet (z. B. bei vorzeitigem Behandlungsende), besteht ein "
              u"Erstattungsanspruch gegenüber der Praxis (§ 8 Abs. 4 des Vertrags nach § 125 SGB V). Diese Quittung dient "
              u"zugleich als Nachweis gegenüber der Krankenkasse für die Belastungsgrenze nach § 62 SGB V."_qs,
              f.body({.size = 9.5}))},
        u"Zuzahlungs-Quittung"_qs);
}

QByteArray GkvCoPaymentPdfRenderer::buildReminder(const GkvCoPaymentPdfData& data) const {
    const Frame f{data};
    std::vector<std::pair<QString, QString>> rows{{u"Datum"_qs, shownDate(data.documentDate)}};
    if (data.prescriptionDate.isValid()) rows.emplace_back(u"Verordnung vom"_qs, shownDate(data.prescriptionDate));
    rows.emplace_back(u"Offener Betrag"_qs, gkvCoPaymentMoney(data.amountCents));
    if (data.paymentDeadline.isValid()) rows.emplace_back(u"Zahlbar bis"_qs, shownDate(data.paymentDeadline));
    // The 14 days are fixed wording and aren't worked out from the two dates. They agree with the
    // deadline as long as gkvCoPaymentDeadline() adds 14 days, so a change there has to be made
    // here as well.
    const QString deadline = data.paymentDeadline.isValid()
                                 ? u"Wir bitten um Zahlung bis zum "_qs + shownDate(data.paymentDeadline) + u" (14 Kalendertage)."_qs
                                 : u"Wir bitten um Zahlung innerhalb von 14 Kalendertagen."_qs;
    const TextStyle plain = f.body({});
    // The amount in the table and the one in the sentence both come from amountCents through
    // gkvCoPaymentMoney(), so they can't differ. The same holds for the deadline, which appears in
    // the row and in the request.
    return f.render(
        {text(u"Zahlungsaufforderung zur gesetzlichen Zuzahlung"_qs, f.title(16)), vspace(16), f.keyValueTable(rows),
         vspace(20), text(data.salutation, plain), vspace(10),
         text(u"für die oben genannte Heilmittelverordnung ist die gesetzliche Zuzahlung (10 % der Heilmittelkosten "
              u"zuzüglich 10 EUR je Verordnung) in Höhe von "_qs +
                  gkvCoPaymentMoney(data.amountCents) +
                  u" noch offen. Sie war am Tag der ersten Behandlung fällig (§ 8 des Vertrags nach § 125 SGB V)."_qs,
              plain),
         vspace(10), text(deadline, plain), vspace(10),
         text(u"Geht die Zahlung nicht fristgerecht ein, sind wir gesetzlich verpflichtet, den Vorgang an die "
              u"Krankenkasse abzugeben — sie zieht die Zuzahlung dann selbst ein (§ 43c Abs. 1 SGB V). Weitere Kosten "
              u"entstehen durch dieses Schreiben nicht."_qs,
              plain),
         vspace(16), text(u"Mit freundlichen Grüßen"_qs, plain),
         text(pdfFallback(data.office.name, u"Ihre Praxis"_qs), plain)},
        u"Zahlungsaufforderung Zuzahlung"_qs);
}

QByteArray GkvCoPaymentPdfRenderer::buildFailedCollectionForm(const GkvCoPaymentPdfData& data) const {
    const Frame f{data};
    std::vector<std::pair<QString, QString>> rows{{u"Versicherter"_qs, data.recipientName}};
    // Trimmed before the test, so a name made of blanks drops the row just as an absent one does.
    if (const QString insurer = data.insurerName.value_or(QString()).trimmed(); !insurer.isEmpty())
        rows.emplace_back(u"Krankenkasse"_qs, insurer);
    if (data.prescriptionDate.isValid()) rows.emplace_back(u"Verordnung vom"_qs, shownDate(data.prescriptionDate));
    rows.emplace_back(u"Offene Zuzahlung"_qs, gkvCoPaymentMoney(data.amountCents));
    if (!f.ik().isEmpty()) rows.emplace_back(u"IK des Leistungserbringers"_qs, f.ik());
    rows.emplace_back(u"Erstellt am"_qs, shownDate(data.documentDate));

    // Filled by one of the two branches below, so the content list can place it without knowing
    // whether it is a sentence or a table.
    NodePtr attempts;
    if (data.attempts.empty()) {
        attempts = text(u"Keine Einzugsversuche dokumentiert."_qs, f.body({}));
    } else {
        std::vector<std::pair<QString, QString>> lines;
        for (std::size_t i = 0; i < data.attempts.size(); ++i) {
            const GkvCoPaymentAttempt& a = data.attempts[i];
            // Numbers start at 1 and follow the stored order; nothing is sorted by date here. An
            // empty note gets a dash so that its cell isn't blank.
            lines.emplace_back(u"%1. Versuch am "_qs.arg(i + 1) + shownDate(a.date), a.note.isEmpty() ? u"—"_qs : a.note);
        }
        attempts = f.keyValueTable(lines);
    }
    // The closing paragraph is fixed and states that a written request with a 14-day term has gone
    // out. Printing the form is for callers who know that this holds.
    return f.render(
        {text(u"Erfolgloser Einzug der Zuzahlung gemäß § 43c Abs. 1 SGB V"_qs, f.title(15)), vspace(4),
         text(u"Leistungsbereich Heilmittel"_qs, f.body({.size = 10})), vspace(16), f.keyValueTable(rows), vspace(20),
         text(u"Einzugsversuche"_qs, f.body({.bold = true})), vspace(6), attempts, vspace(20),
         text(u"Die Zuzahlung wurde trotz gesonderter schriftlicher Zahlungsaufforderung mit 14-tägiger Zahlungsfrist "
              u"nicht entrichtet. Die Abrechnung erfolgt brutto mit Zuzahlungskennzeichen 2; der Einzug der Zuzahlung "
              u"obliegt der Krankenkasse (§ 43c Abs. 1 Satz 2 SGB V)."_qs,
              f.body({}))},
        u"Erfolgloser Einzug der Zuzahlung"_qs);
}

}  // namespace halvex
