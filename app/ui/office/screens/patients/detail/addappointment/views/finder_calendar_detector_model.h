#pragma once

#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_rules.h"
#include "ui/shared/layout/raster_painted_item.h"
#include "ui/shared/views/calendar/timeline_store_facade.h"

#include <QDateTime>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace halvex {

// A therapist as the planner's views hand it around: {id, color, firstName, lastName, name}.
QVariantMap plannerTherapistToQml(const Therapist& t);
Therapist plannerTherapistFromQml(const QVariant& value);
QString calendarEntryTypeName(CalendarEntryType type);

// The planner's preview entries for the week timelines: the tiles are every entry but the
// availability and blocked ones (the backgrounds show those), laid out over the whole day width.
// Payloads reach QML as {therapistId, type (member name), prescriptionId}.
class PlannerPreviewStore : public TimelineStoreFacadeOf<PreviewCalendarEvent> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The planner's page hands out its store.")
public:
    explicit PlannerPreviewStore(TimelineEventStore<PreviewCalendarEvent>& store, QObject* parent = nullptr);
};

// The state of one planner day column (or one plan's column within a day): pointer to time, the hover
// and drag ghosts with their status bubble, clicks and drops, and the availability backgrounds. The
// backgrounds are built once per change of the inputs or of the entries of the day and its two
// neighbours; hover and drag moves only touch the ghosts. QML type FinderCalendarDetectorModel.
class FinderCalendarDetectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::PlannerPreviewStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY inputsChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputsChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputsChanged)
    Q_PROPERTY(double heightPerMinute READ heightPerMinute WRITE setHeightPerMinute NOTIFY inputsChanged)
    Q_PROPERTY(int startHour READ startHour WRITE setStartHour NOTIFY inputsChanged)
    Q_PROPERTY(int stepMinutes READ stepMinutes WRITE setStepMinutes NOTIFY inputsChanged)
    Q_PROPERTY(int durationMinutes READ durationMinutes WRITE setDurationMinutes NOTIFY inputsChanged)
    // Maps as plannerTherapistToQml gives them.
    Q_PROPERTY(QVariant therapist READ therapist WRITE setTherapist NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList otherTherapists READ otherTherapists WRITE setOtherTherapists NOTIFY inputsChanged)
    Q_PROPERTY(QString postalCode READ postalCode WRITE setPostalCode NOTIFY inputsChanged)
    // "fixed" or "roster"; holidays block only in fixed mode.
    Q_PROPERTY(QString schedulingMode READ schedulingMode WRITE setSchedulingMode NOTIFY inputsChanged)
    Q_PROPERTY(bool showWeekends READ showWeekends WRITE setShowWeekends NOTIFY inputsChanged)
    Q_PROPERTY(int columnIndex READ columnIndex WRITE setColumnIndex NOTIFY inputsChanged)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount NOTIFY inputsChanged)
    // The plans' prescription ids of the day's columns, in column order (null for a plan without
    // one); empty: one column without a filter.
    Q_PROPERTY(QVariantList columnPrescriptionIds READ columnPrescriptionIds WRITE setColumnPrescriptionIds NOTIFY inputsChanged)

    // {shown, top, height, blocked}
    Q_PROPERTY(QVariantMap hoverGhost READ hoverGhost NOTIFY ghostsChanged)
    // {shown, top, height, blocked, text}
    Q_PROPERTY(QVariantMap dragGhost READ dragGhost NOTIFY ghostsChanged)
    // {shown, top, text, available}
    Q_PROPERTY(QVariantMap bubble READ bubble NOTIFY ghostsChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY ghostsChanged)
    Q_PROPERTY(QColor therapistColor READ therapistColorValue NOTIFY inputsChanged)
    Q_PROPERTY(bool isHoliday READ isHoliday NOTIFY backgroundsChanged)
    Q_PROPERTY(int backgroundRevision READ backgroundRevision NOTIFY backgroundsChanged)
    Q_PROPERTY(int shapeCount READ shapeCount NOTIFY backgroundsChanged)
public:
    explicit FinderCalendarDetectorModel(QObject* parent = nullptr);

    PlannerPreviewStore* store() const { return m_store; }
    void setStore(PlannerPreviewStore* store);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& d);
    double width() const { return m_column.width; }
    void setWidth(double v);
    double height() const { return m_column.height; }
    void setHeight(double v);
    double heightPerMinute() const { return m_column.heightPerMinute; }
    void setHeightPerMinute(double v);
    int startHour() const { return m_column.startHour; }
    void setStartHour(int v);
    int stepMinutes() const { return m_column.stepMinutes; }
    void setStepMinutes(int v);
    int durationMinutes() const { return m_column.durationMinutes; }
    void setDurationMinutes(int v);
    QVariant therapist() const { return m_therapistValue; }
    void setTherapist(const QVariant& v);
    QVariantList otherTherapists() const { return m_otherValues; }
    void setOtherTherapists(const QVariantList& v);
    QString postalCode() const { return m_postalCode; }
    void setPostalCode(const QString& v);
    QString schedulingMode() const { return m_roster ? u"roster"_qs : u"fixed"_qs; }
    void setSchedulingMode(const QString& v);
    bool showWeekends() const { return m_showWeekends; }
    void setShowWeekends(bool v);
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int v);
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int v);
    QVariantList columnPrescriptionIds() const { return m_columnIdValues; }
    void setColumnPrescriptionIds(const QVariantList& v);

    QVariantMap hoverGhost() const { return m_hoverGhost; }
    QVariantMap dragGhost() const { return m_dragGhost; }
    QVariantMap bubble() const { return m_bubble; }
    QString currentLabel() const { return m_label; }
    QColor therapistColorValue() const { return finder::therapistColor(m_column.therapist); }
    bool isHoliday() const { return m_column.isHoliday; }
    int backgroundRevision() const { return m_backgroundRevision; }
    int shapeCount() const { return int(m_shapes.size()); }
    const std::vector<finder::BackgroundShape>& shapes() const { return m_shapes; }
    const finder::FinderColumn& column() const { return m_column; }

    // ---- Pointer and drag events, in column coordinates.
    Q_INVOKABLE void hover(double x, double y);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void tap(double x, double y);
    // The dragged slot's former range; x is the pointer's, y the feedback's top edge.
    Q_INVOKABLE void dragMove(const QDateTime& rangeStart, const QDateTime& rangeEnd, double x, double y);
    Q_INVOKABLE void dragLeave();
    Q_INVOKABLE void drop();
    // The snapped time at a vertical offset (an invalid date-time for none).
    Q_INVOKABLE QDateTime timeAt(double y) const;
    // The status text of the slot at that time.
    Q_INVOKABLE QString statusAt(const QDateTime& t) const;
    // Rebuilds now what a change scheduled (tests and pictures).
    Q_INVOKABLE void flush();

Q_SIGNALS:
    void inputsChanged();
    void ghostsChanged();
    void backgroundsChanged();
    void slotTapped(const QDateTime& start, const QDateTime& end);
    void slotDropped(const QDateTime& oldStart, const QDateTime& oldEnd, const QDateTime& newStart, const QDateTime& newEnd);
    // A click on a blocked time, with the toast's text.
    void blockedTapped(const QString& message);

private:
    void changed(bool relisten = false);
    void schedule();
    void rebuildColumn();
    void rebuildBackgrounds();
    void relistenDays();
    void updateGhosts();
    bool isHolidayOn(const QDate& day) const;
    std::optional<finder::ColumnFilter> filterFor(int index) const;
    std::vector<DateTimeRange> neighbourColored(bool left) const;

    QPointer<PlannerPreviewStore> m_store;
    QDateTime m_date;
    QVariant m_therapistValue;
    QVariantList m_otherValues;
    QString m_postalCode;
    bool m_roster = false;
    bool m_showWeekends = false;
    int m_columnIndex = 0;
    int m_columnCount = 1;
    QVariantList m_columnIdValues;
    std::vector<std::optional<qint64>> m_columnIds;
    finder::FinderColumn m_column;
    std::vector<finder::BackgroundShape> m_shapes;
    int m_backgroundRevision = 0;
    bool m_pending = false;
    std::vector<Subscription> m_days;

    std::optional<QDateTime> m_hoverTime;
    std::optional<QDateTime> m_dragTime;
    std::optional<DateTimeRange> m_dragRange;
    bool m_dragBlocked = false;
    QVariantMap m_hoverGhost, m_dragGhost, m_bubble;
    QString m_label;
};

// Paints a finder column's backgrounds (QML type FinderBackgroundPainter); repaints only when they
// change.
class FinderBackgroundPainter : public RasterPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::FinderCalendarDetectorModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit FinderBackgroundPainter(QQuickItem* parent = nullptr);
    FinderCalendarDetectorModel* model() const { return m_model; }
    void setModel(FinderCalendarDetectorModel* model);
    int paintCount() const { return m_paintCount; }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modelChanged();
    void painted();

private:
    QPointer<FinderCalendarDetectorModel> m_model;
    QMetaObject::Connection m_connection;
    int m_paintCount = 0;
};

// The planner's calendar arithmetic for QML (singleton FinderCalendarRules).
class FinderCalendarRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // {perRow, boxWidth, boxHeight, rows, height}
    Q_INVOKABLE QVariantMap weekGrid(double width, bool showWeekends, int openingHour, int closingHour,
                                     int durationMinutes, int weekCount) const;
    Q_INVOKABLE double heightPerMinute(int durationMinutes) const { return finder::weekHeightPerMinute(durationMinutes); }
    // Local midnight of week i's first day, counted from the application clock's today.
    Q_INVOKABLE QDateTime weekFirstDay(int index) const;
    Q_INVOKABLE bool isToday(const QDateTime& day) const;
    Q_INVOKABLE int controlBarColumns(double width) const { return finder::controlBarColumns(width); }
    Q_INVOKABLE double controlBarFieldWidth(double width) const { return finder::controlBarFieldWidth(width); }
};

// The path of a box with the given corners rounded by `radius`.
QPainterPath finderRoundedBox(const QRectF& r, bool tl, bool tr, bool bl, bool br, double radius);
// The area of the box outside its corner rounded by 8 px: the concave fillet.
QPainterPath finderConcaveCorner(const QRectF& r, finder::Corner corner);

}  // namespace halvex
