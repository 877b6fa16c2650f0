#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "ui/shared/views/event/calendar_globals.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// What one appointment tile and its status views show, for QML (AppointmentTileModel): set
// `appointment` (a QVariant holding an AppointmentWithDetails) and read the rest. It listens to the
// busy set and, for tiles that let parallel bookings through, to the parallel modifier and slot.
class AppointmentTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant appointment READ appointment WRITE setAppointment NOTIFY appointmentChanged)
    Q_PROPERTY(bool hasStatusCycleAction READ hasStatusCycleAction WRITE setHasStatusCycleAction NOTIFY changed)

    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(qint64 appointmentId READ appointmentId NOTIFY changed)
    Q_PROPERTY(bool isBlocker READ isBlocker NOTIFY changed)
    Q_PROPERTY(bool homeVisit READ homeVisit NOTIFY changed)
    Q_PROPERTY(bool patientDeleted READ patientDeleted NOTIFY changed)
    Q_PROPERTY(QColor paletteColor READ paletteColor NOTIFY changed)
    Q_PROPERTY(QColor darkColor READ darkColor NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    // The tile's text: on-secondary (white), or the dark text colour where white would be illegible.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end NOTIFY changed)
    Q_PROPERTY(QString timeRange READ timeRange NOTIFY changed)
    Q_PROPERTY(QString compactTimeRange READ compactTimeRange NOTIFY changed)
    Q_PROPERTY(QString nameFull READ nameFull NOTIFY changed)
    Q_PROPERTY(QString nameShort READ nameShort NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString initialsStacked READ initialsStacked NOTIFY changed)
    Q_PROPERTY(QString dragLabel READ dragLabel NOTIFY changed)
    Q_PROPERTY(QString roomName READ roomName NOTIFY changed)
    Q_PROPERTY(QString blockerLabel READ blockerLabelText NOTIFY changed)
    Q_PROPERTY(bool showsStatusCircle READ statusCircleShown NOTIFY changed)

    Q_PROPERTY(int statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QColor statusIconColor READ statusIconColor NOTIFY changed)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY changed)
    Q_PROPERTY(bool statusHasBackground READ statusHasBackground NOTIFY changed)
    Q_PROPERTY(QColor statusBackground READ statusBackground NOTIFY changed)
    Q_PROPERTY(bool statusBusy READ statusBusy NOTIFY changed)

    Q_PROPERTY(QString pillLabel READ pillLabel NOTIFY changed)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY changed)
    Q_PROPERTY(QString pillTooltip READ pillTooltip NOTIFY changed)

    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY changed)
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY changed)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY changed)
    Q_PROPERTY(QColor badgeBorderColor READ badgeBorderColor NOTIFY changed)
    // Rows {icon, rounded, text}; a single row without icon holds a plain text.
    Q_PROPERTY(QVariantList badgeTooltipRows READ badgeTooltipRows NOTIFY changed)

    // The tile lets pointer input through to the slot layer below it, and is drawn at half width.
    Q_PROPERTY(bool listensToParallel READ listensToParallel NOTIFY changed)
    Q_PROPERTY(bool passThrough READ passThrough NOTIFY parallelChanged)
    Q_PROPERTY(bool halfWidth READ halfWidth NOTIFY parallelChanged)

public:
    explicit AppointmentTileModel(QObject* parent = nullptr);

    QVariant appointment() const { return m_value; }
    void setAppointment(const QVariant& value);
    bool hasStatusCycleAction() const { return m_hasCycle; }
    void setHasStatusCycleAction(bool v);
    const std::optional<AppointmentWithDetails>& details() const { return m_details; }

    // Re-evaluates everything that depends on the time of day.
    Q_INVOKABLE void refresh();
    // "l", "m", "s" or "xs" by the tile's width, the name lines by its height.
    Q_INVOKABLE static QString sizeFor(qreal width);
    Q_INVOKABLE static int nameLinesFor(qreal height);
    // The tile's tooltip rows for a size: the patient's name in bold (not for blockers nor size l),
    // then the badge's rows.
    Q_INVOKABLE QVariantList tooltipRows(const QString& size) const;
    // The snapped and bounded minutes of an edge resize.
    Q_INVOKABLE int resizeDelta(bool topEdge, qreal accumulatedPx, qreal pixelsPerMinute, int gridMinutes,
                                const QVariant& earliestStart, const QVariant& latestEnd) const;
    // "HH:mm – HH:mm\nN Min." of the appointment with the delta applied to one edge.
    Q_INVOKABLE QString resizePreviewText(bool topEdge, int deltaMinutes) const;
    Q_INVOKABLE QDateTime shifted(const QDateTime& t, int minutes) const { return t.addSecs(qint64(minutes) * 60); }

    bool valid() const { return m_details.has_value(); }
    qint64 appointmentId() const;
    bool isBlocker() const { return m_details && m_details->appointment.blocker; }
    bool homeVisit() const { return m_details && m_details->appointment.homeVisit; }
    bool patientDeleted() const { return m_details && m_details->patient.deleted; }
    QColor paletteColor() const;
    QColor darkColor() const;
    QColor fillColor() const { return m_fill; }
    QColor textColor() const;
    QDateTime start() const;
    QDateTime end() const;
    QString timeRange() const;
    QString compactTimeRange() const;
    QString nameFull() const;
    QString nameShort() const;
    QString initials() const;
    QString initialsStacked() const;
    QString dragLabel() const;
    QString roomName() const;
    QString blockerLabelText() const;
    bool statusCircleShown() const;
    int statusIcon() const { return m_status.icon; }
    QColor statusIconColor() const { return m_status.iconColor; }
    QString statusTooltip() const { return m_status.tooltip; }
    bool statusHasBackground() const { return m_status.background.isValid(); }
    QColor statusBackground() const { return m_status.background.isValid() ? m_status.background : QColor(Qt::transparent); }
    bool statusBusy() const { return m_busy; }
    QString pillLabel() const { return m_pill.label; }
    QColor pillColor() const { return m_pill.color; }
    QString pillTooltip() const { return m_pill.tooltip; }
    bool hasBadge() const { return m_hasBadge; }
    int badgeCount() const { return m_badgeCount; }
    QColor badgeColor() const { return m_badgeColor; }
    QColor badgeBorderColor() const;
    QVariantList badgeTooltipRows() const { return m_badgeRows; }
    bool listensToParallel() const;
    bool passThrough() const { return m_passThrough; }
    bool halfWidth() const { return m_halfWidth; }

Q_SIGNALS:
    void appointmentChanged();
    void changed();
    void parallelChanged();

private:
    void recompute();
    void recomputeParallel();
    void listen();

    QVariant m_value;
    std::optional<AppointmentWithDetails> m_details;
    bool m_hasCycle = false;
    QColor m_fill;
    struct Status {
        int icon = 0;
        QColor iconColor;
        QString tooltip;
        QColor background;
    } m_status;
    bool m_busy = false;
    struct Pill {
        QString label;
        QColor color;
        QString tooltip;
    } m_pill;
    bool m_hasBadge = false;
    int m_badgeCount = 0;
    QColor m_badgeColor;
    QVariantList m_badgeRows;
    bool m_passThrough = false;
    bool m_halfWidth = false;
    Subscription m_busySub, m_modifierSub, m_hoverSub;
};

}  // namespace halvex
