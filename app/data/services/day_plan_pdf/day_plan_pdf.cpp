/*
 * Lays out a day's appointments as a PDF and hands it to printing. The service loads the practice
 * and its logo, turns appointments and therapists into DayPlanPdfData and passes that to the
 * renderer, which splits the columns into groups and adds one page for each group. On a page the
 * header is measured first and the grid takes the height left over. The grid is painted in three
 * passes over one minute-to-point mapping: background, labels, then tiles, so that tiles cover the
 * bands and lines beneath them. Lengths are in points, times in minutes from midnight.
 */
#include "data/services/day_plan_pdf/day_plan_pdf.h"

#include "core/clock.h"
#include "data/services/pdf/pdf_layout.h"
#include "utils/date_time_formatting.h"
#include "utils/document_file_name.h"
#include "utils/pdf_print_utils.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace halvex {

using namespace pdf;

namespace {

const QColor kGrey(0x75, 0x75, 0x75);
const QColor kLineGrey(0x9E, 0x9E, 0x9E);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
// Shared by the page split and the drawing, so a change alters both how many columns fit and where
// they start. The hour labels (26 wide) have to fit inside it, and the meeting labels start at a
// literal 34, which is this value plus 4.
constexpr qreal kGutter = 30;
// Strip above the time scale that holds the column names; windowStart maps to exactly this y.
constexpr qreal kHeading = 24;

// Each channel moved toward white by t, opaque.
QColor mix(const QColor& c, qreal t) {
    // t = 0 gives the colour itself and t = 1 white, so a larger t means a paler tint; t has to
    // stay within 0 and 1 to keep the channels in range.
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * t, c.greenF() + (1 - c.greenF()) * t,
                            c.blueF() + (1 - c.blueF()) * t, 1);
}

// Lines of 0.6 pt rising at 45° to the right, 5 pt apart, clipped to the rectangle.
void hatch(QPainter& p, const QRectF& r, const QColor& color) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setPen(QPen(color, 0.6));
    // Each line moves right by the rectangle's height while it climbs, so the first one starts
    // that far left of the edge to reach the top left corner: with left 100 and height 40 it runs
    // from x = 60 at the bottom to x = 100 at the top. The clip cuts off what sticks out at both
    // sides.
    for (qreal x = r.left() - r.height(); x < r.right(); x += 5)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
}

// Geometry and painting of one page's grid, in coordinates whose origin is the grid's top left
// corner. It only refers to the data, columns and fonts, so they have to outlive it; buildPdf
// creates one inside the paint callback and drops it there.
struct Grid {
    const DayPlanPdfData& data;
    const std::vector<DayPlanColumn>& columns;
    const BrandedPdfFonts& fonts;
    qreal w = 0;
    qreal h = 0;

    // Both lower limits keep the scale positive: a grid no taller than the heading still gets 1 pt
    // to share out, and an empty window does not divide by zero.
    qreal perMinute() const { return std::max<qreal>(h - kHeading, 1) / std::max(data.windowMinutes(), 1); }
    qreal y(int m) const { return kHeading + (m - data.windowStart) * perMinute(); }
    qreal cw() const {
        const qreal g = std::max<qreal>(w - kGutter, 1);
        // Without columns the whole area beside the gutter counts as one, which gives the note on
        // an empty plan its width.
        return columns.empty() ? g : g / qreal(columns.size());
    }
    qreal colX(std::size_t i) const { return kGutter + qreal(i) * cw(); }
    // Top and height of a span inside the window; none when nothing of it is visible.
    std::optional<std::pair<qreal, qreal>> box(const DayPlanSpan& s) const {
        // With a window of 420 to 1020, a span of 400 to 450 is cut to 420 to 450 and becomes a
        // box 30 minutes high at the top of the scale. A span wholly outside collapses to start ==
        // end and yields none.
        const int start = std::clamp(s.start, data.windowStart, data.windowEnd);
        const int end = std::clamp(s.end, data.windowStart, data.windowEnd);
        if (start >= end) return std::nullopt;
        return std::pair{y(start), (end - start) * perMinute()};
    }
    // One line of text centred (or left-aligned) in a box.
    static void line(QPainter& p, const QRectF& at, const QString& t, const TextStyle& style,
                     Qt::Alignment align = Qt::AlignHCenter) {
        text(t, style, align, 1)->paint(p, at);
    }

    // The order decides what stays visible: working time, then absence hatching, then meeting
    // bands across all columns, and the lines last so that no fill hides them.
    void paintBackground(QPainter& p, const QColor& brand) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QColor color = QColor::fromRgba(columns[i].colorArgb);
            for (const DayPlanSpan& s : columns[i].workSpans)
                if (auto b = box(s)) p.fillRect(QRectF(colX(i), b->first, cw(), b->second), mix(color, 0.9));
            for (const DayPlanLabeledSpan& a : columns[i].absences)
                if (auto b = box(a.span)) hatch(p, QRectF(colX(i), b->first, cw(), b->second), mix(color, 0.55));
        }
        if (!columns.empty())
            for (const DayPlanLabeledSpan& m : data.meetings)
                if (auto b = box(m.span)) {
                    // One rectangle from the gutter to the right edge, not one per column, so the
                    // hatching and the outline run through without a seam.
                    const QRectF r(kGutter, b->first, w - kGutter, b->second);
                    p.fillRect(r, mix(brand, 0.86));
                    hatch(p, r, mix(brand, 0.5));
                    p.setPen(QPen(brand, 0.6));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                }
        p.setPen(QPen(kLightGrey, 0.3));
        // Half-hour lines begin at the gutter, while the hour lines below start at 0 and pass
        // through the label area.
        for (int m = data.windowStart + 30; m < data.windowEnd; m += 60) p.drawLine(QPointF(kGutter, y(m)), QPointF(w, y(m)));
        p.setPen(QPen(kLineGrey, 0.5));
        for (int m = data.windowStart; m <= data.windowEnd; m += 60) p.drawLine(QPointF(0, y(m)), QPointF(w, y(m)));
        // One more line than there are columns, to close the last one; without columns only the
        // gutter's edge is drawn.
        for (std::size_t j = 0; j <= columns.size(); ++j) p.drawLine(QPointF(colX(j), kHeading), QPointF(colX(j), h));
    }

    void paintLabels(QPainter& p) const {
        const TextStyle hour{.face = fonts.bodyFont, .size = 7, .color = kGrey};
        for (int m = data.windowStart; m <= data.windowEnd; m += 60) {
            // Also keeps the clamp below valid: the first label has y = 24, so getting past this
            // check means h is at least 24 and the upper limit h - 9 is not below 15.
            if (y(m) > h) break;
            // Subtracting 4.5 centres the 9 pt label on its line; the clamp lifts the last label
            // so that it ends at the grid's bottom edge instead of being cut in half.
            const qreal top = std::clamp<qreal>(y(m) - 4.5, 15, h - 9);
            // Only the hour is printed, so label and line agree when windowStart is a full hour.
            // The modulo turns minute 1440 into 00:00.
            line(p, QRectF(0, top, 26, 9), u"%1:00"_qs.arg((m / 60) % 24, 2, 10, QChar(u'0')), hour, Qt::AlignRight);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const DayPlanColumn& c = columns[i];
            // Six columns on a 531.28 pt wide area are about 83.5 pt each and get short names;
            // four are about 125 pt and get full ones.
            const bool narrow = cw() < 96;
            const TextStyle style{.face = fonts.bodyBoldFont, .size = narrow ? 7.5 : 8.5,
                                  .color = QColor::fromRgba(c.darkColorArgb)};
            line(p, QRectF(colX(i) + 3, 6, std::max<qreal>(cw() - 6, 1), 12), narrow ? c.shortName : c.name, style);
            for (const DayPlanLabeledSpan& a : c.absences)
                if (auto b = box(a.span); b && b->second >= 12)
                    line(p, QRectF(colX(i) + 2, b->first + (b->second - 9) / 2, std::max<qreal>(cw() - 4, 1), 9), a.label,
                         TextStyle{.face = fonts.bodyFont, .size = 7, .color = QColor::fromRgba(c.darkColorArgb)});
        }
        if (!columns.empty())
            for (const DayPlanLabeledSpan& m : data.meetings)
                if (auto b = box(m.span); b && b->second >= 9)
                    line(p, QRectF(34, b->first + (b->second - 9) / 2, std::max<qreal>(w - kGutter - 8, 1), 9), m.label,
                         TextStyle{.face = fonts.bodyBoldFont, .size = 7.5, .color = kPdfTextColor});
    }

    void paintTiles(QPainter& p) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const DayPlanColumn& c = columns[i];
            const QColor color = QColor::fromRgba(c.colorArgb);
            for (const DayPlanEntry& e : c.entries) {
                const auto b = box(e.span);
                if (!b) continue;
                // Overlapping entries share the column side by side; the lower limit avoids a
                // division by zero when no lane count is set.
                const qreal laneWidth = cw() / std::max(1, e.laneCount);
                // 0.6 pt stays free on both sides, which leaves a 1.2 pt gap between neighbouring
                // lanes.
                const QRectF r(colX(i) + e.lane * laneWidth + 0.6, b->first, std::max<qreal>(laneWidth - 1.2, 1), b->second);
                const bool blocker = e.kind == DayPlanEntryKind::blocker;
                // Blockers are palest, past entries come next and the rest are strongest. A past
                // blocker keeps the blocker's fill and shows its state only in the stripe and the
                // text.
                p.fillRect(r, mix(color, blocker ? 0.9 : e.isPast ? 0.82 : 0.68));
                if (blocker) hatch(p, r, mix(color, 0.6));
                p.fillRect(QRectF(r.left(), r.top(), 2.6, r.height()), e.isPast ? mix(color, 0.4) : color);
                p.setPen(QPen(QColor::fromRgba(c.darkColorArgb), 0.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                // The text starts 4 pt into the lane, clear of the 2.6 pt stripe, and ends 2 pt
                // before the lane does.
                paintTileLabel(p, c, e, QRectF(colX(i) + e.lane * laneWidth + 4, b->first + 1.5,
                                               std::max<qreal>(laneWidth - 6, 1), std::max<qreal>(b->second - 3, 1)),
                               b->second, laneWidth);
            }
        }
        // The frame comes after all tiles, so that tiles at the edge do not paint over it.
        p.setPen(QPen(kGrey, 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0, kHeading, w, h - kHeading));
    }

    // Picks the content by the tile's height: nothing below 10.5 pt, the short title alone below
    // 19, then title and start time, the full time range from 32, treatments from 50, and room,
    // home visit and status from 62. The clip to the text area keeps long words out of the
    // neighbouring lane, and each path after save() has to call restore().
    void paintTileLabel(QPainter& p, const DayPlanColumn& c, const DayPlanEntry& e, const QRectF& at, qreal boxHeight,
                        qreal laneWidth) const {
        if (boxHeight < 10.5) return;
        QColor color = QColor::fromRgba(c.darkColorArgb);
        if (e.isPast) color = mix(color, 0.35);
        const bool blocker = e.kind == DayPlanEntryKind::blocker;
        auto style = [&](qreal size, bool heading) {
            return TextStyle{.face = heading && !blocker ? fonts.bodyBoldFont : fonts.bodyFont, .size = size, .color = color};
        };
        p.save();
        p.setClipRect(at, Qt::IntersectClip);
        if (boxHeight < 19) {
            line(p, at, e.shortTitle, style(6.5, true), Qt::AlignLeft);
            p.restore();
            return;
        }
        // Two lanes in a 125.3 pt column are 62.7 pt each and still show the full title; in an
        // 83.5 pt column they are 41.8 pt and show the short one.
        const QString heading = laneWidth >= 62 ? e.title : e.shortTitle;
        std::vector<NodePtr> lines;
        lines.push_back(boxHeight >= 32 ? text(heading, style(7.5, true), Qt::AlignLeft, 2)
                                        : text(heading, style(7, true), Qt::AlignLeft, 1));
        // Cuts at the separator, so "10:00 – 10:15" becomes "10:00"; a text without that exact
        // separator is kept whole.
        lines.push_back(text(boxHeight >= 32 ? e.timeText : e.timeText.section(u" – "_qs, 0, 0), style(6, false),
                             Qt::AlignLeft, 1));
        if (boxHeight >= 50 && !e.treatments.isEmpty()) lines.push_back(text(e.treatments, style(6, false), Qt::AlignLeft, 1));
        if (boxHeight >= 62) {
            QStringList parts;
            if (!e.room.isEmpty()) parts << e.room;
            if (e.homeVisit) parts << u"Hausbesuch"_qs;
            if (!e.statusLabel.isEmpty()) parts << e.statusLabel;
            if (!parts.isEmpty()) lines.push_back(text(parts.join(u" · "_qs), style(6, false), Qt::AlignLeft, 1));
        }
        column(std::move(lines))->paint(p, at);
        p.restore();
    }
};

// Builds the page head: logo, sender line and title on the left, counts on the right. Own letter
// stationery drops both logo and sender line. The appointment count covers the whole plan and is
// the same on each page.
NodePtr header(const DayPlanPdfData& data, const BrandedPdfFonts& fonts, std::size_t page, std::size_t pages,
               std::size_t columnsOnPage, const std::optional<QImage>& logo) {
    const bool hide = data.office.usesOwnLetterStationery;
    const PdfBodyStyle style = fonts.boundBodyStyle();
    std::vector<NodePtr> parts;
    if (logo && !hide) {
        parts.push_back(buildBrandedPdfLogoRow(false, logo));
        parts.push_back(vspace(12));
    }
    std::vector<NodePtr> left;
    if (!hide) {
        left.push_back(text(brandedPdfSenderLine(data.office), style({.size = 9})));
        left.push_back(vspace(6));
    }
    // The formatters take a date with a time; noon also exists on days when a clock change skips
    // midnight.
    const QDateTime day(data.date, QTime(12, 0));
    left.push_back(text(u"Tagesplan"_qs, fonts.titleStyle()));
    left.push_back(vspace(3));
    left.push_back(text(DateTimeFormatting::formattedFullWeekday(day) + u", "_qs + DateTimeFormatting::formattedDate(day),
                        style({.size = 12, .bold = true})));
    const int total = int(data.columns.size());
    // With several pages the line names the sheet and its share, such as "2. Blatt (3 von 7)";
    // page counts from zero, hence the + 1.
    const QString therapists = pages <= 1 ? QString::number(total)
                                          : u"%1. Blatt (%2 von %3)"_qs.arg(page + 1).arg(columnsOnPage).arg(total);
    NodePtr right = box(column({buildBrandedPdfMetaLine(u"Stand:"_qs,
                                                        DateTimeFormatting::formattedDateTime(data.createdAt.toLocal().toQDateTime()),
                                                        style),
                                buildBrandedPdfMetaLine(u"Termine:"_qs, QString::number(data.appointmentCount()), style),
                                buildBrandedPdfMetaLine(u"Therapeuten:"_qs, therapists, style)}),
                        BoxStyle{.width = 190});
    parts.push_back(row({expanded(column(std::move(left))), space(30, 0), right}));
    return column(std::move(parts));
}

}  // namespace

std::vector<std::vector<DayPlanColumn>> splitDayPlanColumns(const std::vector<DayPlanColumn>& columns, qreal width) {
    if (columns.empty()) return {{}};
    // For a width of 531.28 this is 501.28 / 74 = 6.77, so six columns. At least one is placed per
    // page, so the page count below has a divisor.
    const std::size_t perPage = std::max<std::size_t>(1, std::size_t(std::floor((width - kGutter) / 74)));
    if (columns.size() <= perPage) return {columns};
    const std::size_t pages = (columns.size() + perPage - 1) / perPage;
    // Both divisions round up. 13 columns at six per page need three pages, and 13 over three
    // pages gives groups of 5, 5 and 3 rather than 6, 6 and 1.
    const std::size_t size = (columns.size() + pages - 1) / pages;
    std::vector<std::vector<DayPlanColumn>> out;
    for (std::size_t i = 0; i < columns.size(); i += size)
        out.emplace_back(columns.begin() + qsizetype(i), columns.begin() + qsizetype(std::min(columns.size(), i + size)));
    return out;
}

QByteArray DayPlanPdfRenderer::buildPdf(const DayPlanPdfData& data) const {
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    std::optional<QImage> logo;
    if (data.logoBytes) {
        QImage image = QImage::fromData(*data.logoBytes);
        // Bytes that do not decode as an image leave the logo out instead of stopping the
        // document.
        if (!image.isNull()) logo = std::move(image);
    }
    const PageSetup setup{.margins = QMarginsF(32, 26, 32, 32)};
    // The 64 here and the 26 and 32 below repeat the margins above and have to change with them.
    const qreal width = setup.pointSize().width() - 64;
    const qreal height = setup.pointSize().height() - 26 - 32;
    const auto groups = splitDayPlanColumns(data.columns, width);
    const QColor brand = pdfColorFromHex(data.office.brandColor);
    Document doc;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        // The callback refers to data, fonts and groups, which works because render() runs before
        // this function returns.
        doc.addPage(setup, [&data, &fonts, &groups, k, width, height, logo, brand](const PageContext& ctx) {
            const std::vector<DayPlanColumn>& columns = groups[k];
            NodePtr head = header(data, fonts, k, groups.size(), columns.size(), logo);
            // The 10 and 6 are the gaps in the page column below, and 82 is what remains for the
            // footer area; change them together or the content no longer adds up to the page
            // height.
            const qreal gridHeight = std::max<qreal>(1, height - head->measure(width).height() - 10 - 6 - 82);
            NodePtr grid = custom(width, gridHeight, [&data, &fonts, columns, width, gridHeight, brand](QPainter& p, const QRectF& r) {
                p.translate(r.topLeft());
                // Set after the translation, since the rectangle is in grid coordinates. The clips
                // set later intersect with this one, so nothing is painted outside the grid.
                p.setClipRect(QRectF(0, 0, width, gridHeight));
                const Grid g{data, columns, fonts, width, gridHeight};
                g.paintBackground(p, brand);
                g.paintLabels(p);
                g.paintTiles(p);
                if (columns.empty())
                    Grid::line(p, QRectF(kGutter, 38, g.cw(), 12), u"Keine Therapeuten ausgewählt."_qs,
                               TextStyle{.face = fonts.bodyFont, .size = 9, .color = kGrey});
            });
            return column({head, vspace(10), grid, vspace(6), buildBrandedPdfFooterArea(ctx, fonts, data.office)});
        });
    }
    return doc.render(dayPlanDocumentName(data.date));
}

QString dayPlanDocumentName(const QDate& date) {
    // The dots are replaced in the date alone, before the extension is appended, so ".pdf" keeps
    // its own.
    return documentFileName(u"Tagesplan_"_qs + date.toString(u"dd.MM.yyyy"_qs).replace(u'.', u'-') + u".pdf"_qs);
}

DayPlanPdfServiceImpl::DayPlanPdfServiceImpl(OfficeSource office, StorageDownload download)
    : m_office(std::move(office)), m_download(std::move(download)) {}

// The lists are taken by value so that they live in the coroutine while it waits for the practice
// and the logo. The service itself has to outlive the task, because its members are used after
// those waits.
QCoro::Task<std::optional<QByteArray>> DayPlanPdfServiceImpl::buildPdf(std::vector<AppointmentWithDetails> appointments,
                                                                      QDate date,
                                                                      std::vector<TherapistWithDetails> therapists) {
    const std::optional<Office> office = co_await m_office();
    if (!office) co_return std::nullopt;
    std::optional<QByteArray> logo = co_await downloadPdfLogoBytes(office->invoiceLogoUrl, m_download);
    const SchedulingMode mode =
        schedulingModeFromStored(office->schedulingMode ? OptText(*office->schedulingMode) : std::nullopt);
    const DayPlanPdfData data = buildDayPlanPdfData(appointments, Clock::now().toLocal(), date, std::move(logo), *office,
                                                    mode, therapists);
    co_return m_renderer.buildPdf(data);
}

QCoro::Task<bool> DayPlanPdfServiceImpl::printDayPlan(std::vector<AppointmentWithDetails> appointments, QDate date,
                                                      std::vector<TherapistWithDetails> therapists) {
    const std::optional<QByteArray> pdf = co_await buildPdf(std::move(appointments), date, std::move(therapists));
    if (!pdf) co_return false;
    // The file name comes from the same function as the name given to render(), so both match.
    co_return co_await printOrSharePdf(*pdf, dayPlanDocumentName(date));
}

}  // namespace halvex
