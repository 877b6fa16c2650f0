#pragma once

#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/office/screens/calendar/views/slot_layer_rules.h"
#include "ui/shared/layout/raster_painted_item.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace halvex {

// What the slot action chooser offers; its text form is "SlotCreateAction." and the name.
enum class SlotCreateAction { patientAppointment, blocker, absence };
QString slotCreateActionText(SlotCreateAction action);
std::optional<SlotCreateAction> slotCreateActionFromName(QStringView name);

// The state of one day column's slot layer (QML type GhostCalendarDetectorModel): hover, create
// press and drop target, the ghosts they show and the availability backgrounds. The backgrounds are
// computed once per change of the inputs; pointer events only move the ghosts. Decisions read the
// view model's therapists and the day's appointments as they are at the event.
class GhostCalendarDetectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::CalendarViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY inputsChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputsChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputsChanged)
    Q_PROPERTY(double heightPerMinute READ heightPerMinute WRITE setHeightPerMinute NOTIFY inputsChanged)
    Q_PROPERTY(int openingHour READ openingHour WRITE setOpeningHour NOTIFY inputsChanged)
    Q_PROPERTY(int slotLength READ slotLength WRITE setSlotLength NOTIFY inputsChanged)
    Q_PROPERTY(int appointmentDurationMinutes READ appointmentDurationMinutes WRITE setAppointmentDurationMinutes NOTIFY inputsChanged)
    // The shown therapists' ids, in any order.
    Q_PROPERTY(QVariantList therapistIds READ therapistIds WRITE setTherapistIds NOTIFY inputsChanged)
    Q_PROPERTY(bool showWeekends READ showWeekends WRITE setShowWeekends NOTIFY inputsChanged)
    // Whether the neighbouring days' holidays count for the corners (the week view; the day view not).
    Q_PROPERTY(bool neighbourHolidays READ neighbourHolidays WRITE setNeighbourHolidays NOTIFY inputsChanged)

    // Ghosts: maps with shown, left, width, top, height, fill, border, text, textColor, icon, iconColor.
    Q_PROPERTY(QVariantMap hoverGhost READ hoverGhost NOTIFY ghostsChanged)
    Q_PROPERTY(QVariantMap createGhost READ createGhost NOTIFY ghostsChanged)
    Q_PROPERTY(QVariantMap dragGhost READ dragGhost NOTIFY ghostsChanged)
    Q_PROPERTY(int cursorShape READ cursorShape NOTIFY ghostsChanged)
    Q_PROPERTY(int backgroundRevision READ backgroundRevision NOTIFY backgroundsChanged)
    Q_PROPERTY(int therapistCount READ therapistCount NOTIFY backgroundsChanged)
    Q_PROPERTY(bool isHoliday READ isHoliday NOTIFY backgroundsChanged)
    // The day's appointments of all therapists.
    Q_PROPERTY(int appointmentCount READ appointmentCount NOTIFY backgroundsChanged)
    Q_PROPERTY(bool createPressActive READ createPressActive NOTIFY ghostsChanged)
public:
    explicit GhostCalendarDetectorModel(QObject* parent = nullptr);
    ~GhostCalendarDetectorModel() override;

    CalendarViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel* vm);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& d);
    double width() const { return m_day.width; }
    void setWidth(double v);
    double height() const { return m_day.height; }
    void setHeight(double v);
    double heightPerMinute() const { return m_day.heightPerMinute; }
    void setHeightPerMinute(double v);
    int openingHour() const { return m_day.openingHour; }
    void setOpeningHour(int v);
    int slotLength() const { return m_day.slotLength; }
    void setSlotLength(int v);
    int appointmentDurationMinutes() const { return m_day.appointmentDurationMinutes; }
    void setAppointmentDurationMinutes(int v);
    QVariantList therapistIds() const { return m_therapistIds; }
    void setTherapistIds(const QVariantList& ids);
    bool showWeekends() const { return m_day.showWeekends; }
    void setShowWeekends(bool v);
    bool neighbourHolidays() const { return m_neighbourHolidays; }
    void setNeighbourHolidays(bool v);

    QVariantMap hoverGhost() const { return m_hoverGhost; }
    QVariantMap createGhost() const { return m_createGhost; }
    QVariantMap dragGhost() const { return m_dragGhost; }
    int cursorShape() const { return m_cursor; }
    int backgroundRevision() const { return m_backgroundRevision; }
    int therapistCount() const { return int(m_day.details.size()); }
    bool isHoliday() const { return m_day.isHoliday; }
    int appointmentCount() const { return int(m_day.appointments.size()); }
    bool createPressActive() const { return m_createStart.has_value(); }
    const slotlayer::SlotBackgrounds& backgrounds() const { return m_backgrounds; }
    const slotlayer::SlotDay& day() const { return m_day; }

    // The parallel modifier (Control or Meta) as the keyboard state has it, or as the last pointer
    // event reported it.
    bool modifierPressed() const;

    // ---- Pointer and drop events (layer coordinates); none consumes anything.
    Q_INVOKABLE void hover(double x, double y, int modifiers = 0);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void pointerDown(double x, double y, int buttons, int modifiers = 0);
    Q_INVOKABLE void pointerMove(double x, double y, int modifiers = 0);
    Q_INVOKABLE void pointerUp(int modifiers = 0);
    Q_INVOKABLE void pointerCancel();
    Q_INVOKABLE void tap(double x, double y, int modifiers = 0);
    // A tile's top-left corner at (x, y); the pointer itself lies grabX further right.
    Q_INVOKABLE void dragMove(const QVariant& appointment, double x, double y, double grabX);
    Q_INVOKABLE void dragLeave();
    Q_INVOKABLE void drop();

    // The key state changed (also called by the application event filter).
    void keyStateChanged();
    // The therapist of the shown list by id, as a map {id, firstName, lastName, name, color}.
    Q_INVOKABLE QVariantMap therapistInfo(qint64 therapistId) const;
    // "Name · dd.MM.yyyy, HH:mm – HH:mm Uhr".
    Q_INVOKABLE QString slotLine(qint64 therapistId, const QDateTime& start, const QDateTime& end) const;

Q_SIGNALS:
    void inputsChanged();
    void ghostsChanged();
    void backgroundsChanged();
    // A slot was activated: route is one of none, promptWorkingHours, blocked, confirmMeeting, chooser,
    // create, confirmOutside; reason empty for none.
    void slotActivated(const QString& route, const QDateTime& start, qint64 therapistId, int durationMinutes,
                       const QString& reason);
    void rescheduleRequested(qint64 appointmentId, const QDateTime& start, qint64 therapistId);
    void tooltipsDismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshDetails();
    void refreshAppointments();
    void recomputeBackgrounds();
    void rebuild();
    void publishParallelHover();
    void activate(const Timestamp& start, const Therapist& therapist, int d, bool showChooser);
    void resetCreateDrag();
    void dismissTooltips();
    void setPointerModifiers(int modifiers);
    QVariantMap ghostAt(qint64 therapistId, const Timestamp& start, int minutes) const;

    QPointer<CalendarViewModel> m_viewModel;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_detailsConnection;
    Subscription m_daySub;
    QDateTime m_date;
    QVariantList m_therapistIds;
    bool m_neighbourHolidays = false;
    slotlayer::SlotDay m_day;
    slotlayer::SlotBackgrounds m_backgrounds;
    int m_backgroundRevision = 0;
    bool m_recomputePending = false;

    std::optional<Timestamp> m_hoverTime;
    std::optional<Therapist> m_hoverTherapist;
    std::optional<Timestamp> m_dragTime;
    std::optional<Therapist> m_dragTherapist;
    std::optional<int> m_dragDurationMinutes;
    bool m_dragConflict = false;
    std::optional<AppointmentWithDetails> m_dragAppointment;
    std::optional<Timestamp> m_createStart;
    std::optional<Therapist> m_createTherapist;
    std::optional<int> m_createDurationMinutes;
    bool m_createResizing = false;
    bool m_createParallel = false;
    bool m_suppressNextTap = false;
    bool m_lastModifierPressed = false;
    bool m_pointerModifier = false;

    QVariantMap m_hoverGhost, m_createGhost, m_dragGhost;
    int m_cursor = Qt::PointingHandCursor;
};

// Paints a slot layer's backgrounds: open areas with their corners, absence stripes, therapist
// labels and meetings (QML type SlotBackgroundPainter). Repaints only when what it paints changes: the
// model recomputes its backgrounds for appointments and therapist data that mostly leave them as they were.
class SlotBackgroundPainter : public RasterPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::GhostCalendarDetectorModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit SlotBackgroundPainter(QQuickItem* parent = nullptr);
    GhostCalendarDetectorModel* model() const { return m_model; }
    void setModel(GhostCalendarDetectorModel* model);
    int paintCount() const { return m_paintCount; }
    void paint(QPainter* painter) override;
    // Nothing while the day has no background (no working hours, absences, meetings or labels).
    QRectF paintedArea() const override;

Q_SIGNALS:
    void modelChanged();
    void painted();

private:
    // What paint() draws from: the backgrounds and the width the meetings span.
    struct Painted {
        slotlayer::SlotBackgrounds backgrounds;
        double width = 0;
        friend bool operator==(const Painted&, const Painted&) = default;
    };
    void modelBackgroundsChanged();

    QPointer<GhostCalendarDetectorModel> m_model;
    QMetaObject::Connection m_connection;
    std::optional<Painted> m_painted;  // as of the last update() for the model's backgrounds
    int m_paintCount = 0;
};

}  // namespace halvex
