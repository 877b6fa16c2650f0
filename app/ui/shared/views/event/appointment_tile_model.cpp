/*
 * Turns one appointment into the display values a QML calendar tile binds to. A new appointment is
 * unpacked into m_details, the listeners for parallel booking are set up again, and recompute()
 * then caches fill, status, pill and badge before it emits changed(). Names, times and labels are
 * not cached but derived from m_details on each read. The pass-through and half-width flags have
 * their own path and signal, so holding the modifier or hovering does not re-evaluate the rest of
 * the tile.
 */
#include "ui/shared/views/event/appointment_tile_model.h"

#include "core/clock.h"
#include "ui/shared/layout/layout_rules.h"
#include "ui/shared/theme/material_theme.h"
#include "ui/shared/views/event/appointment_indicators.h"
#include "ui/shared/views/event/appointment_tile_rules.h"

namespace halvex {

namespace {

// Builds one tooltip row as a map whose string keys are the contract with the QML delegate;
// renaming a key here breaks the lookup there without a compile error.
QVariantMap row(int icon, bool rounded, const QString& text, bool bold = false) {
    return {{u"icon"_qs, icon}, {u"rounded"_qs, rounded}, {u"text"_qs, text}, {u"bold"_qs, bold}};
}

const QString kRecentlyCreatedText = u"Termin wurde vor kurzem erstellt"_qs;

}  // namespace

AppointmentTileModel::AppointmentTileModel(QObject* parent) : QObject(parent) {
    // The busy set covers many appointments, so the listener works out this tile's own flag and
    // emits only when it flips. An appointment without an id is never busy.
    m_busySub = statusBusyAppointmentIds().addListener(this, [this] {
        const bool busy = m_details && m_details->appointment.id &&
                          statusBusyAppointmentIds().value().contains(*m_details->appointment.id);
        if (busy == m_busy) return;
        m_busy = busy;
        Q_EMIT changed();
    });
}

// The raw value is kept even when it does not hold an AppointmentWithDetails; valid() is then
// false and the getters fall back to empty values. m_details must be set before listen() and
// recompute(), as both read it.
void AppointmentTileModel::setAppointment(const QVariant& value) {
    m_value = value;
    if (value.canConvert<AppointmentWithDetails>())
        m_details = value.value<AppointmentWithDetails>();
    else
        m_details.reset();
    listen();
    recompute();
    Q_EMIT appointmentChanged();
}

void AppointmentTileModel::setHasStatusCycleAction(bool v) {
    if (v == m_hasCycle) return;
    m_hasCycle = v;
    recompute();
}

// Passing time can change fill, status and pill without any new data. The subscriptions stay as
// they are, because whether the tile listens depends on the therapist and status, not on the
// clock.
void AppointmentTileModel::refresh() {
    recompute();
    recomputeParallel();
}

void AppointmentTileModel::listen() {
    // Both handles are cleared first, so a tile whose new appointment no longer qualifies holds no
    // subscription from the previous one.
    m_modifierSub = {};
    m_hoverSub = {};
    if (listensToParallel()) {
        m_modifierSub = parallelCreateModifierHeld().addListener(this, [this] { recomputeParallel(); });
        m_hoverSub = parallelHoverSlot().addListener(this, [this] { recomputeParallel(); });
    }
    // Runs even without subscriptions, so flags left over from the previous appointment fall back
    // to false.
    recomputeParallel();
}

bool AppointmentTileModel::listensToParallel() const {
    if (!m_details) return false;
    const AppointmentStatus s = m_details->appointment.appointmentStatus();
    return m_details->therapist.isSportTherapist() || s == AppointmentStatus::didNotShowUp ||
           s == AppointmentStatus::canceledLate;
}

void AppointmentTileModel::recomputeParallel() {
    bool pass = false, half = false;
    // listensToParallel() is false without details, which is what makes the dereference of
    // m_details below valid. Pass-through needs just the held modifier; half width also needs a
    // hovered slot of the same therapist.
    if (listensToParallel() && parallelCreateModifierHeld().value()) {
        pass = true;
        const auto& slot = parallelHoverSlot().value();
        const Appointment& a = m_details->appointment;
        // Half-open overlap: a tile from 9:30 to 10:00 keeps its full width beside a slot from
        // 10:00 to 10:30, since its end is not after the slot's start, while a tile ending at
        // 10:05 is halved.
        half = slot && slot->therapistId == a.therapistId && a.start < slot->end && a.end > slot->start;
    }
    if (pass == m_passThrough && half == m_halfWidth) return;
    m_passThrough = pass;
    m_halfWidth = half;
    Q_EMIT parallelChanged();
}

// Judged against the fill already blended with white, so a faded tile gets text that is readable
// on the colour actually drawn.
QColor AppointmentTileModel::textColor() const { return readableTextOn(m_fill, appTheme().colors.onSecondary); }

void AppointmentTileModel::recompute() {
    // Cached results are cleared up front because the branches below fill them in only where they
    // apply; a blocker, for instance, never reaches the badge part.
    m_status = {};
    m_pill = {};
    m_hasBadge = false;
    m_badgeCount = 0;
    m_badgeRows.clear();
    m_busy = false;
    if (!m_details) {
        m_fill = QColor(Qt::white);
        Q_EMIT changed();
        return;
    }
    const AppointmentWithDetails& d = *m_details;
    const AppointmentIndicators rules;
    // One timestamp serves fill, status, pill and badge, so a tile whose end passes during this
    // call cannot look ended in one part and current in another.
    const Timestamp now = rules.currentTime();
    const ColorScheme& colors = appTheme().colors;
    m_fill = appointmentTileFill(d, now);
    // Read here as well as in the constructor's listener, since a new appointment can already be
    // in the busy set without that set changing.
    m_busy = d.appointment.id && statusBusyAppointmentIds().value().contains(*d.appointment.id);
    // This class has no listener on the billed set, so a change there shows at the next recompute.
    const bool billed = d.appointment.prescriptionId && billedPrescriptionIds().value().contains(*d.appointment.prescriptionId);
    const StatusIndicatorLook look = statusIndicatorLook(d, m_hasCycle, billed, colors.onPrimary, colors.error, now);
    m_status = {look.icon, look.iconColor, look.tooltip, look.background};
    const StatusPillLook pill = appointmentStatusPillLook(d.appointment, now);
    m_pill = {pill.label, pill.color, pill.tooltip};

    if (!d.appointment.blocker) {
        const bool olderPast = rules.isOlderPast(d, now);
        const auto list = rules.visibleIndicatorsFor(d);
        // The recently created hint is dropped for appointments that count as older past, even if
        // they were entered just now.
        const bool recent = !olderPast && rules.isRecentlyCreated(d.appointment);
        if (!list.empty() || recent) {
            m_hasBadge = true;
            m_badgeCount = rules.badgeCountOf(list, d);
            m_badgeColor = rules.badgeColorOf(colors.error, list, d);
            // With indicators present, the hint joins them as one more icon row: two indicators
            // plus the hint give three rows. If the hint is the sole reason for the badge, it
            // becomes a single row with icon 0.
            if (list.size() + (recent ? 1 : 0) > 1 || !list.empty()) {
                for (const auto& i : list) m_badgeRows.push_back(row(i.icon, i.rounded, i.tooltip));
                if (recent) m_badgeRows.push_back(row(indicator_icons::kRecentlyCreated, false, kRecentlyCreatedText));
            } else {
                m_badgeRows.push_back(row(0, false, kRecentlyCreatedText));
            }
        }
    }
    Q_EMIT changed();
}

QString AppointmentTileModel::sizeFor(qreal width) { return toName(appointmentViewSizeFor(width)); }
int AppointmentTileModel::nameLinesFor(qreal height) { return appointmentNameLinesFor(height); }

QVariantList AppointmentTileModel::tooltipRows(const QString& size) const {
    QVariantList rows;
    if (!m_details) return rows;
    if (!m_details->appointment.blocker && size != u"l") rows.push_back(row(0, false, nameFull(), true));
    if (m_hasBadge) rows.append(m_badgeRows);
    return rows;
}

int AppointmentTileModel::resizeDelta(bool topEdge, qreal accumulatedPx, qreal pixelsPerMinute, int gridMinutes,
                                      const QVariant& earliestStart, const QVariant& latestEnd) const {
    if (!m_details) return 0;
    // An undefined or null value from QML, or one that is no valid date, becomes nullopt, and
    // tileResizeBounds() then applies its limit of 1440 minutes on that side.
    const auto stamp = [](const QVariant& v) -> std::optional<Timestamp> {
        if (!v.isValid() || v.isNull()) return std::nullopt;
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? std::optional(Timestamp::fromQDateTime(dt)) : std::nullopt;
    };
    const Appointment& a = m_details->appointment;
    const ResizeBounds bounds = tileResizeBounds(topEdge, a.start, a.end, gridMinutes, stamp(earliestStart), stamp(latestEnd));
    return snappedResizeDelta(accumulatedPx, pixelsPerMinute, gridMinutes, bounds);
}

// Works on local copies, so the appointment stays unchanged during the drag. For 09:00 to 09:45
// with the top edge moved by -15, the text is "08:45 – 09:45" and "60 Min."; the length comes from
// the shifted times.
QString AppointmentTileModel::resizePreviewText(bool topEdge, int deltaMinutes) const {
    if (!m_details) return {};
    QDateTime s = start(), e = end();
    (topEdge ? s : e) = (topEdge ? s : e).addSecs(qint64(deltaMinutes) * 60);
    return timeRangeText(s, e) + u'\n' + QString::number(s.secsTo(e) / 60) + u" Min."_qs;
}

// 0 stands for both no appointment and an appointment that has no id yet.
qint64 AppointmentTileModel::appointmentId() const {
    return m_details && m_details->appointment.id ? *m_details->appointment.id : 0;
}
QColor AppointmentTileModel::paletteColor() const {
    return therapistPaletteColor(m_details ? m_details->therapist.color : 0);
}
QColor AppointmentTileModel::darkColor() const { return therapistDarkColor(m_details ? m_details->therapist.color : 0); }
// Converted to local time here, so the range texts and the resize preview built on start() and
// end() show local hours.
QDateTime AppointmentTileModel::start() const {
    return m_details ? m_details->appointment.start.toLocal().toQDateTime() : QDateTime();
}
QDateTime AppointmentTileModel::end() const {
    return m_details ? m_details->appointment.end.toLocal().toQDateTime() : QDateTime();
}
QString AppointmentTileModel::timeRange() const { return m_details ? timeRangeText(start(), end()) : QString(); }
QString AppointmentTileModel::compactTimeRange() const {
    return m_details ? compactTimeRangeText(start(), end()) : QString();
}
QString AppointmentTileModel::nameFull() const {
    return m_details ? appointmentNameText(m_details->patient, AppointmentNameVariant::full) : QString();
}
QString AppointmentTileModel::nameShort() const {
    return m_details ? appointmentNameText(m_details->patient, AppointmentNameVariant::short_) : QString();
}
QString AppointmentTileModel::initials() const {
    return m_details ? appointmentNameText(m_details->patient, AppointmentNameVariant::initials) : QString();
}
QString AppointmentTileModel::initialsStacked() const {
    return m_details ? appointmentNameText(m_details->patient, AppointmentNameVariant::initialsStacked) : QString();
}
// Unlike nameFull(), carries no suffix for a deleted patient.
QString AppointmentTileModel::dragLabel() const {
    return m_details ? m_details->patient.firstName + u' ' + m_details->patient.lastName : QString();
}
QString AppointmentTileModel::roomName() const {
    return m_details && m_details->room ? m_details->room->name : QString();
}
QString AppointmentTileModel::blockerLabelText() const {
    return m_details ? blockerLabel(m_details->appointment) : QString();
}
// Depends on m_hasCycle, which is why setHasStatusCycleAction() goes through recompute() and its
// changed() signal.
bool AppointmentTileModel::statusCircleShown() const { return m_details && showsStatusCircle(*m_details, m_hasCycle); }
QColor AppointmentTileModel::badgeBorderColor() const {
    QColor c = paletteColor();
    // Alpha 20 leaves a faint tint: a channel of 0 becomes 235 and a channel of 255 stays 255.
    c.setAlpha(20);
    return compositeOverWhite(c);
}

}  // namespace halvex
