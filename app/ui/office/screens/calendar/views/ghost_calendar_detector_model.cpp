/*
 * Turns pointer, key and drag events over one calendar day column into ghost rectangles, slot
 * activations and reschedule requests, and paints the column's availability backgrounds. Setters
 * and store listeners write into the shared m_day, which the slotlayer functions take as input for
 * times, columns and conflicts. Changes to those inputs lead through a deferred recompute to new
 * backgrounds, while pointer events only alter the hover, create or drag members and let rebuild()
 * derive the ghosts and cursor from them. A click runs pointerDown, pointerUp, tap, and a flag
 * keeps it from activating twice. The painter holds a copy of what it last drew from, so identical
 * results cause no repaint.
 */
#include "ui/office/screens/calendar/views/ghost_calendar_detector_model.h"

#include "data/services/holiday/holiday_service.h"
#include "ui/shared/theme/material_theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace halvex {
namespace {

// 64 bits wide because products outgrow an int quickly: 45 minutes are already 2,700,000,000
// microseconds.
constexpr qint64 kMicrosPerMinute = 60'000'000;
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
constexpr int kPlusIcon = 0xE145;
constexpr int kBlockedIcon = 0xF08C;

// Built at the first call and then shared by all models, so a week of day columns uses one
// service.
HolidayServiceImpl& holidays() {
    static HolidayServiceImpl service;
    return service;
}

QColor colorOf(const Therapist& t) { return QColor::fromRgba(t.getColor()); }

// Compares ids only, so a therapist whose name or colour changed still counts as the same. An
// empty optional and a therapist without an id also compare equal.
bool sameId(const std::optional<Therapist>& a, const std::optional<Therapist>& b) {
    return (a ? a->id : std::nullopt) == (b ? b->id : std::nullopt);
}

}  // namespace

QString slotCreateActionText(SlotCreateAction action) {
    switch (action) {
    case SlotCreateAction::patientAppointment: return u"SlotCreateAction.patientAppointment"_qs;
    case SlotCreateAction::blocker: return u"SlotCreateAction.blocker"_qs;
    case SlotCreateAction::absence: return u"SlotCreateAction.absence"_qs;
    }
    // Reached only by a value cast from outside the enumerators; the caller then gets a null
    // string.
    return {};
}

// Expects the bare name. The text from slotCreateActionText carries a prefix, so
// "SlotCreateAction.blocker" gives nullopt while "blocker" matches.
std::optional<SlotCreateAction> slotCreateActionFromName(QStringView name) {
    if (name == u"patientAppointment") return SlotCreateAction::patientAppointment;
    if (name == u"blocker") return SlotCreateAction::blocker;
    if (name == u"absence") return SlotCreateAction::absence;
    return std::nullopt;
}

GhostCalendarDetectorModel::GhostCalendarDetectorModel(QObject* parent) : QObject(parent) {
    m_day.width = 0;
    m_day.height = 0;
    // Filtering on the application lets the column notice Control or Meta whichever item has the
    // keyboard focus.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    // Taken before any key event arrives, so that keyStateChanged() reacts to a real change and
    // not to a key that was already held.
    m_lastModifierPressed = modifierPressed();
    rebuild();
}

GhostCalendarDetectorModel::~GhostCalendarDetectorModel() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The slot is not a member, so a value published by this column would remain after its
    // destruction. A model without a hover leaves it alone, since another column may have set it.
    if (m_hoverTime && m_hoverTherapist) parallelHoverSlot().set(std::nullopt);
}

// ---- Inputs

void GhostCalendarDetectorModel::setViewModel(CalendarViewModel* vm) {
    if (vm == m_viewModel) return;
    // Without this the previous view model would keep triggering refreshes here. Disconnecting a
    // connection that was never made does nothing.
    QObject::disconnect(m_stateConnection);
    QObject::disconnect(m_detailsConnection);
    m_viewModel = vm;
    if (vm) {
        const auto refresh = [this] {
            refreshDetails();
            recomputeBackgrounds();
        };
        m_stateConnection = connect(vm, &CalendarViewModel::stateChanged, this, refresh);
        m_detailsConnection = connect(vm, &CalendarViewModel::therapistDetailsChanged, this, refresh);
    }
    // With an unchanged date setDate() still runs its whole body except the signal, so
    // inputsChanged goes out just once, at the end of this method.
    setDate(m_date);  // listens to the new store's day
    refreshDetails();
    recomputeBackgrounds();
    Q_EMIT inputsChanged();
}

void GhostCalendarDetectorModel::setDate(const QDateTime& d) {
    // Decides only about the signal. There is no early return for an equal date, because
    // setViewModel() relies on this method to subscribe to the new store.
    const bool changed = d != m_date;
    m_date = d;
    m_day.date = d.date();
    // Replaced even when no new subscription follows, as with an invalid date or no view model;
    // the appointment list then becomes empty below.
    m_daySub = {};
    if (m_viewModel && m_day.date.isValid())
        m_daySub = m_viewModel->eventStore().listenableForDay(m_day.date).addListener(this, [this] {
            refreshAppointments();
            recomputeBackgrounds();
        });
    refreshDetails();
    refreshAppointments();
    recomputeBackgrounds();
    if (changed) Q_EMIT inputsChanged();
}

// The parameter type follows the member, so each use must match the type declared in the header.
// Returning on an equal value keeps a repeated binding update from scheduling a recompute or
// emitting a signal.
#define HALVEX_SLOT_SETTER(Name, member)                                                                 \
    void GhostCalendarDetectorModel::Name(decltype(member) v) {                                          \
        if (v == member) return;                                                                         \
        member = v;                                                                                      \
        recomputeBackgrounds();                                                                          \
        Q_EMIT inputsChanged();                                                                          \
    }
HALVEX_SLOT_SETTER(setWidth, m_day.width)
HALVEX_SLOT_SETTER(setHeight, m_day.height)
HALVEX_SLOT_SETTER(setHeightPerMinute, m_day.heightPerMinute)
HALVEX_SLOT_SETTER(setOpeningHour, m_day.openingHour)
HALVEX_SLOT_SETTER(setAppointmentDurationMinutes, m_day.appointmentDurationMinutes)
HALVEX_SLOT_SETTER(setShowWeekends, m_day.showWeekends)
#undef HALVEX_SLOT_SETTER

void GhostCalendarDetectorModel::setSlotLength(int v) {
    // Clamped before the comparison: setting 0 or -5 while the length is 1 changes nothing and
    // emits nothing. Unlike the setters above, this one schedules no recompute; pointerDown()
    // reads the new length at the next press.
    v = std::max(1, v);
    if (v == m_day.slotLength) return;
    m_day.slotLength = v;
    Q_EMIT inputsChanged();
}

void GhostCalendarDetectorModel::setTherapistIds(const QVariantList& ids) {
    // List equality depends on order, so the same ids in another order do pass through a refresh,
    // although the set built there gives the same therapists.
    if (ids == m_therapistIds) return;
    m_therapistIds = ids;
    refreshDetails();
    recomputeBackgrounds();
    Q_EMIT inputsChanged();
}

void GhostCalendarDetectorModel::setNeighbourHolidays(bool v) {
    if (v == m_neighbourHolidays) return;
    m_neighbourHolidays = v;
    refreshDetails();
    recomputeBackgrounds();
    Q_EMIT inputsChanged();
}

// Narrows the view model's therapists to the shown ids and updates the mode and holiday inputs.
// Without a view model the list becomes empty and the other fields keep their values. Callers
// follow up with recomputeBackgrounds(), since nothing is redrawn from here.
void GhostCalendarDetectorModel::refreshDetails() {
    std::vector<TherapistWithDetails> shown;
    if (m_viewModel) {
        // As a set, duplicates in the input do not matter, and the display order comes from
        // sortedDetails() instead. Therapists without an id are left out.
        QSet<qint64> ids;
        for (const QVariant& v : m_therapistIds) ids.insert(v.toLongLong());
        for (const auto& d : m_viewModel->therapistsWithDetails())
            if (d.therapist.id && ids.contains(*d.therapist.id)) shown.push_back(d);
        m_day.mode = m_viewModel->schedulingMode();
        const std::optional<QString> zip = m_viewModel->officeZip();
        m_day.isHoliday = m_day.date.isValid() && holidays().isHoliday(m_day.date, zip);
        // The closure holds its own copy of the zip because it is called after this method has
        // returned. It is null when neighbouring days should not count.
        if (m_neighbourHolidays)
            m_day.holidayOn = [zip](const QDate& day) { return holidays().isHoliday(day, zip); };
        else
            m_day.holidayOn = nullptr;
    }
    m_day.details = slotlayer::sortedDetails(std::move(shown));
}

void GhostCalendarDetectorModel::refreshAppointments() {
    m_day.appointments = m_viewModel && m_day.date.isValid() ? appointmentsOnDay(m_day.date, m_viewModel->eventStore())
                                                             : std::vector<AppointmentWithDetails>{};
}

void GhostCalendarDetectorModel::recomputeBackgrounds() {
    // One computation per turn of the event loop, however many inputs changed.
    if (m_recomputePending) return;
    // Setting width, height and opening hour in a row makes three calls but one computation, and
    // the revision rises by one. Until it runs, m_day is already new while m_backgrounds is still
    // old.
    m_recomputePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that an input changed by a handler of backgroundsChanged schedules
        // another run instead of being lost.
        m_recomputePending = false;
        m_backgrounds = slotlayer::buildBackgrounds(m_day);
        ++m_backgroundRevision;
        Q_EMIT backgroundsChanged();
        // Ghost positions depend on the same inputs, so a visible ghost has to follow a new width
        // or therapist list even when the pointer rests.
        rebuild();
    });
}

// ---- Keyboard state

bool GhostCalendarDetectorModel::modifierPressed() const {
    // Either source is enough. On macOS Qt reports Command as Control and the Control key as Meta,
    // so both flags are accepted.
    const auto mods = QGuiApplication::keyboardModifiers();
    return (mods & (Qt::ControlModifier | Qt::MetaModifier)) || m_pointerModifier;
}

void GhostCalendarDetectorModel::setPointerModifiers(int modifiers) {
    // Other bits such as Shift are dropped. A handler called with the default of 0 clears the
    // flag.
    m_pointerModifier = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

bool GhostCalendarDetectorModel::eventFilter(QObject* watched, QEvent* event) {
    // Qt delivers a key event to the window and then to the focused item, and an application
    // filter sees both. Looking at windows only handles each key stroke once.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        Qt::KeyboardModifiers mods = key->modifiers();
        // The modifier key itself: pressed counts, released does not, whatever the platform reports.
        const bool isModifierKey = key->key() == Qt::Key_Control || key->key() == Qt::Key_Meta;
        if (isModifierKey) {
            const auto flag = key->key() == Qt::Key_Control ? Qt::ControlModifier : Qt::MetaModifier;
            // A release of Control that still lists Control among its modifiers ends up without
            // it, and a press that does not list it yet ends up with it.
            mods.setFlag(flag, event->type() == QEvent::KeyPress);
        }
        setPointerModifiers(int(mods));
        keyStateChanged();
    }
    // The event is only observed, so shortcuts and text fields still receive it.
    return false;
}

void GhostCalendarDetectorModel::keyStateChanged() {
    const bool m = modifierPressed();
    // Key repeat and unrelated keys end here, without publishing or rebuilding anything.
    if (m == m_lastModifierPressed) return;
    m_lastModifierPressed = m;
    parallelCreateModifierHeld().set(m);
    publishParallelHover();
    if (m_hoverTime && m_hoverTherapist) rebuild();
}

// ---- Parallel hover

void GhostCalendarDetectorModel::publishParallelHover() {
    // Stays empty unless all conditions below hold, and the empty value is published too. Calling
    // this after a state change therefore also withdraws an earlier slot.
    std::optional<ParallelHoverSlot> slot;
    if (m_hoverTime && m_hoverTherapist && !m_dragAppointment && !(m_createStart && m_createResizing)) {
        const bool requested = modifierPressed() && slotlayer::allowsParallel(m_day, *m_hoverTherapist, *m_hoverTime);
        // A free slot is not published even with the modifier held, because only an occupied one
        // needs the parallel display. For 10:00 and 45 minutes the slot runs from 10:00 to 10:45.
        if (requested && slotlayer::overlapsExistingAppointment(m_day, *m_hoverTherapist, *m_hoverTime))
            slot = ParallelHoverSlot{
                .start = *m_hoverTime,
                .end = m_hoverTime->addMicros(qint64(m_day.appointmentDurationMinutes) * kMicrosPerMinute),
                .therapistId = m_hoverTherapist->id.value_or(0)};
    }
    parallelHoverSlot().set(slot);
}

void GhostCalendarDetectorModel::dismissTooltips() { Q_EMIT tooltipsDismissed(); }

// ---- Pointer

void GhostCalendarDetectorModel::hover(double x, double y, int modifiers) {
    setPointerModifiers(modifiers);
    // While a tile is dragged over the column, the drop ghost owns the display and the hover state
    // stays as it was.
    if (m_dragTime) return;
    const auto t = slotlayer::timeAt(m_day, y);
    const auto th = slotlayer::therapistAt(m_day, x);
    // Pointer moves within one cell stop here, without rebuilding or dismissing tooltips. The slot
    // is still published, because the modifier may have changed since the last event.
    if (t == m_hoverTime && sameId(th, m_hoverTherapist)) {
        publishParallelHover();
        return;
    }
    dismissTooltips();
    m_hoverTime = t;
    m_hoverTherapist = th;
    rebuild();
    publishParallelHover();
}

void GhostCalendarDetectorModel::leave() {
    if (m_hoverTime || m_hoverTherapist) {
        dismissTooltips();
        m_hoverTime.reset();
        m_hoverTherapist.reset();
        rebuild();
    }
    publishParallelHover();
}

void GhostCalendarDetectorModel::pointerDown(double x, double y, int buttons, int modifiers) {
    setPointerModifiers(modifiers);
    if (isDraggingAppointment().value()) return;
    const auto t = slotlayer::timeAt(m_day, y);
    const auto th = slotlayer::therapistAt(m_day, x);
    if (!t || !th) return;
    // Compared as a whole value, so left and right held together match neither branch. The right
    // button activates at once with the chooser, whereas the left one only arms a press that
    // pointerUp() completes.
    if (buttons == Qt::RightButton) {
        if (slotlayer::overlapsExistingAppointment(m_day, *th, *t, m_day.slotLength)) return;
        // The tap that follows the press would otherwise activate the slot a second time.
        m_suppressNextTap = true;
        activate(*t, *th, m_day.appointmentDurationMinutes, true);
    } else if (buttons == Qt::LeftButton) {
        const bool parallel = modifierPressed() && slotlayer::allowsParallel(m_day, *th, *t, m_day.slotLength);
        if (!parallel && slotlayer::overlapsExistingAppointment(m_day, *th, *t, m_day.slotLength)) return;
        m_createStart = t;
        m_createTherapist = th;
        m_createDurationMinutes = m_day.appointmentDurationMinutes;
        m_createResizing = false;
        // Remembers the modifier for the whole press: pointerMove() can turn it on later, but only
        // resetCreateDrag() turns it off. Releasing Control before the button therefore still
        // opens the chooser.
        m_createParallel = modifierPressed();
    }
}

void GhostCalendarDetectorModel::pointerMove(double x, double y, int modifiers) {
    Q_UNUSED(x)
    setPointerModifiers(modifiers);
    if (!m_createStart || !m_createTherapist) return;
    if (modifierPressed()) m_createParallel = true;
    const int p = slotlayer::cellMinuteAt(m_day, y);
    // True once the pointer is in another cell than the one pressed. x plays no part, so a
    // sideways drag stays with the therapist of the press.
    const bool moved = p != slotlayer::minuteOfDay(*m_createStart);
    const int d = slotlayer::createDurationMinutes(m_day, *m_createTherapist, *m_createStart, p);
    if (moved == m_createResizing && d == m_createDurationMinutes) return;
    dismissTooltips();
    // Only ever set here, so dragging back to the first cell still ends with the computed
    // duration. A press that never left its cell uses the default duration in pointerUp().
    if (moved) m_createResizing = true;
    m_createDurationMinutes = d;
    // Hides the hover ghost beside the growing one and makes the publish below withdraw the
    // parallel slot. The next hover() fills both again.
    m_hoverTime.reset();
    m_hoverTherapist.reset();
    rebuild();
    publishParallelHover();
}

void GhostCalendarDetectorModel::pointerUp(int modifiers) {
    setPointerModifiers(modifiers);
    if (!m_createStart || !m_createTherapist) return;
    const int d = m_createResizing ? m_createDurationMinutes.value_or(m_day.appointmentDurationMinutes)
                                   : m_day.appointmentDurationMinutes;
    const bool showChooser = m_createParallel || modifierPressed();
    // Copied because resetCreateDrag() empties both optionals. The reset comes before activate()
    // so that handlers of slotActivated already see the press as finished.
    const Timestamp start = *m_createStart;
    const Therapist therapist = *m_createTherapist;
    resetCreateDrag();
    m_suppressNextTap = true;
    activate(start, therapist, d, showChooser);
}

void GhostCalendarDetectorModel::resetCreateDrag() {
    // Makes the call harmless without a press: a stray cancel neither rebuilds nor publishes.
    if (!m_createStart) return;
    m_createStart.reset();
    m_createTherapist.reset();
    m_createDurationMinutes.reset();
    m_createResizing = false;
    m_createParallel = false;
    rebuild();
    publishParallelHover();
}

void GhostCalendarDetectorModel::pointerCancel() { resetCreateDrag(); }

void GhostCalendarDetectorModel::tap(double x, double y, int modifiers) {
    setPointerModifiers(modifiers);
    // After an ordinary click pointerUp() has already activated the slot, so its tap is swallowed.
    // A tap gets further when the press activated nothing, for instance because pointerDown()
    // refused an occupied slot.
    if (m_suppressNextTap) {
        m_suppressNextTap = false;
        return;
    }
    const auto t = slotlayer::timeAt(m_day, y);
    const auto th = slotlayer::therapistAt(m_day, x);
    if (t && th) activate(*t, *th, m_day.appointmentDurationMinutes, modifierPressed());
}

void GhostCalendarDetectorModel::activate(const Timestamp& start, const Therapist& therapist, int d, bool showChooser) {
    // The rules choose the route, and the signal is emitted for every outcome, including none. A
    // therapist without an id is reported as 0.
    const auto result = slotlayer::activateSlot(m_day, therapist, start, d, showChooser);
    Q_EMIT slotActivated(slotlayer::slotRouteName(result.route), start.toLocal().toQDateTime(), therapist.id.value_or(0),
                         d, result.reason.value_or(QString()));
}

// ---- Drop target

void GhostCalendarDetectorModel::dragMove(const QVariant& appointment, double x, double y, double grabX) {
    if (!appointment.canConvert<AppointmentWithDetails>()) return;
    const auto a = appointment.value<AppointmentWithDetails>();
    const auto t = slotlayer::timeAt(m_day, y);
    // Above or below the valid range the last target stays in place; dragLeave() is what clears
    // it.
    if (!t) return;
    // The time comes from the tile's top edge but the column from the pointer: a tile at x = 90
    // grabbed 30 px in is looked up at 120. Outside all columns the appointment keeps its own
    // therapist.
    auto th = slotlayer::therapistAt(m_day, x + grabX);
    if (!th) th = a.therapist;
    const int d = int((a.appointment.end.micros() - a.appointment.start.micros()) / kMicrosPerMinute);
    // Worked out before the comparison below, so that a tile held still changes colour when an
    // appointment appears or vanishes under it.
    const bool conflict = slotlayer::hasDragConflict(m_day, a, *t, *th);
    if (t == m_dragTime && sameId(th, m_dragTherapist) && conflict == m_dragConflict && m_dragAppointment) return;
    dismissTooltips();
    m_dragTime = t;
    m_dragTherapist = th;
    m_dragDurationMinutes = d;
    m_dragConflict = conflict;
    m_dragAppointment = a;
    rebuild();
    publishParallelHover();
}

void GhostCalendarDetectorModel::dragLeave() {
    m_dragTime.reset();
    m_dragTherapist.reset();
    m_dragDurationMinutes.reset();
    m_dragConflict = false;
    m_dragAppointment.reset();
    rebuild();
    publishParallelHover();
}

void GhostCalendarDetectorModel::drop() {
    // Emitted before the reset, as the arguments are read from the drag members. A conflict or an
    // appointment without an id sends no request, yet the drag state is cleared all the same.
    if (m_dragTime && m_dragTherapist && !m_dragConflict && m_dragAppointment && m_dragAppointment->appointment.id)
        Q_EMIT rescheduleRequested(*m_dragAppointment->appointment.id, m_dragTime->toLocal().toQDateTime(),
                                   m_dragTherapist->id.value_or(0));
    m_dragTime.reset();
    m_dragTherapist.reset();
    m_dragDurationMinutes.reset();
    m_dragConflict = false;
    m_dragAppointment.reset();
    rebuild();
}

// ---- Ghosts

QVariantMap GhostCalendarDetectorModel::ghostAt(qint64 therapistId, const Timestamp& start, int minutes) const {
    // The bounds are insets from both edges: with a width of 300 and insets of 100 and 100, the
    // ghost starts at 100 and is 100 wide. A start at 09:30 with opening hour 8 and 2 px per
    // minute gives top (570 - 480) * 2 = 180.
    const auto [l, r] = slotlayer::columnBounds(m_day, therapistId);
    const double top = (slotlayer::minuteOfDay(start) - m_day.openingHour * 60) * m_day.heightPerMinute;
    return {{u"shown"_qs, true},
            {u"left"_qs, l},
            {u"width"_qs, std::max(0.0, m_day.width - l - r)},
            {u"top"_qs, top},
            {u"height"_qs, minutes * m_day.heightPerMinute},
            {u"text"_qs, QString()},
            {u"icon"_qs, 0}};
}

// Derives all three ghosts and the cursor afresh from the current state, so callers must change
// their members first. A hidden ghost carries only shown = false, without geometry or colours.
void GhostCalendarDetectorModel::rebuild() {
    using namespace slotlayer;
    QVariantMap hover{{u"shown"_qs, false}}, create{{u"shown"_qs, false}}, dragged{{u"shown"_qs, false}};
    int cursor = Qt::PointingHandCursor;
    const bool resizing = m_createStart && m_createResizing;
    const bool hoverSet = m_hoverTime && m_hoverTherapist;

    std::optional<QString> hoverReason;
    bool hoverParallel = false;
    if (hoverSet) {
        hoverParallel = modifierPressed() && allowsParallel(m_day, *m_hoverTherapist, *m_hoverTime);
        // Needed even when no ghost is drawn, because the cursor choice below depends on it for
        // occupied slots.
        hoverReason = unavailabilityReason(m_day, *m_hoverTherapist, *m_hoverTime, std::nullopt, hoverParallel);
    }
    if (hoverSet && !m_dragAppointment && !resizing &&
        (hoverParallel || !overlapsExistingAppointment(m_day, *m_hoverTherapist, *m_hoverTime))) {
        const qint64 id = m_hoverTherapist->id.value_or(0);
        hover = ghostAt(id, *m_hoverTime, m_day.appointmentDurationMinutes);
        const QColor c = colorOf(*m_hoverTherapist);
        if (hoverReason) {
            hover.insert(u"fill"_qs, withAlpha(kGrey, 50));
            hover.insert(u"border"_qs, withAlpha(kGrey, 150));
            hover.insert(u"text"_qs, *hoverReason);
            hover.insert(u"textColor"_qs, withAlpha(kGrey, 200));
            hover.insert(u"grey"_qs, true);
        } else {
            hover.insert(u"fill"_qs, withAlpha(c, 60));
            hover.insert(u"border"_qs, withAlpha(c, 180));
            hover.insert(u"icon"_qs, kPlusIcon);
            hover.insert(u"iconColor"_qs, withAlpha(c, 200));
            hover.insert(u"text"_qs, m_hoverTherapist->formattedName());
            hover.insert(u"textColor"_qs, withAlpha(c, 220));
            hover.insert(u"grey"_qs, false);
            if (hoverParallel && overlapsExistingAppointment(m_day, *m_hoverTherapist, *m_hoverTime)) {
                const auto [l, r] = columnBounds(m_day, id);
                // Covers the right half of the column so that the existing appointment stays
                // visible: width 300 with insets 100 and 100 gives left 150 and width 50.
                const double left = l + (m_day.width - l - r) / 2;
                hover.insert(u"left"_qs, left);
                hover.insert(u"width"_qs, std::max(0.0, m_day.width - r - left));
                hover.insert(u"parallel"_qs, true);
            }
        }
    }
    if (resizing && m_createTherapist) {
        const int d = m_createDurationMinutes.value_or(m_day.appointmentDurationMinutes);
        create = ghostAt(m_createTherapist->id.value_or(0), *m_createStart, d);
        const auto reason = unavailabilityReason(m_day, *m_createTherapist, *m_createStart, d);
        // A soft reason keeps the therapist's colour and is only passed along as text; any other
        // reason turns the ghost grey.
        const bool grey = reason && !isSoftReason(*reason);
        const QColor c = colorOf(*m_createTherapist);
        create.insert(u"fill"_qs, grey ? withAlpha(kGrey, 50) : withAlpha(c, 60));
        create.insert(u"border"_qs, grey ? withAlpha(kGrey, 150) : withAlpha(c, 180));
        create.insert(u"textColor"_qs, grey ? withAlpha(kGrey, 220) : c);
        create.insert(u"text"_qs, createGhostText(*m_createStart, d));
        create.insert(u"grey"_qs, grey);
        create.insert(u"reason"_qs, reason.value_or(QString()));
    }
    if (m_dragTime && m_dragAppointment) {
        const Therapist target = m_dragTherapist ? *m_dragTherapist : m_dragAppointment->therapist;
        dragged = ghostAt(target.id.value_or(0), *m_dragTime, m_dragDurationMinutes.value_or(0));
        const QColor c = colorOf(target);
        dragged.insert(u"conflict"_qs, m_dragConflict);
        dragged.insert(u"fill"_qs, m_dragConflict ? withAlpha(kGrey, 50) : withAlpha(c, 60));
        dragged.insert(u"border"_qs, m_dragConflict ? withAlpha(kGrey, 150) : withAlpha(c, 180));
        if (m_dragConflict) {
            dragged.insert(u"icon"_qs, kBlockedIcon);
            dragged.insert(u"iconColor"_qs, withAlpha(kGrey, 200));
        }
    }
    // Resizing takes precedence over the hover. Reasons other than absent and taken keep the
    // pointing hand.
    if (resizing)
        cursor = Qt::SizeVerCursor;
    else if (hoverSet && (hoverReason == kAbsent || hoverReason == kTaken))
        cursor = Qt::ForbiddenCursor;

    // Must come before the moves, which empty the local maps. Moves that lead to the same picture
    // emit nothing.
    const bool changed = hover != m_hoverGhost || create != m_createGhost || dragged != m_dragGhost || cursor != m_cursor;
    m_hoverGhost = std::move(hover);
    m_createGhost = std::move(create);
    m_dragGhost = std::move(dragged);
    m_cursor = cursor;
    if (changed) Q_EMIT ghostsChanged();
}

// ---- Texts

QVariantMap GhostCalendarDetectorModel::therapistInfo(qint64 therapistId) const {
    for (const auto& d : m_day.details) {
        // An empty id never equals a number, so asking for 0 does not find a therapist without an
        // id.
        if (d.therapist.id != therapistId) continue;
        return {{u"id"_qs, therapistId},
                {u"firstName"_qs, d.therapist.firstName},
                {u"lastName"_qs, d.therapist.lastName},
                {u"name"_qs, d.therapist.formattedName()},
                {u"color"_qs, colorOf(d.therapist)}};
    }
    return {};
}

QString GhostCalendarDetectorModel::slotLine(qint64 therapistId, const QDateTime& start, const QDateTime& end) const {
    // An unknown id gives an empty map and thus an empty name, and the line then begins with the
    // separator.
    const QString name = therapistInfo(therapistId).value(u"name"_qs).toString();
    return name + u" · "_qs + start.toString(u"dd.MM.yyyy"_qs) + u", "_qs + start.toString(u"HH:mm"_qs) + u" – "_qs +
           end.toString(u"HH:mm"_qs) + u" Uhr"_qs;
}

// ---- Painter

SlotBackgroundPainter::SlotBackgroundPainter(QQuickItem* parent) : RasterPaintedItem(parent) {
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void SlotBackgroundPainter::setModel(GhostCalendarDetectorModel* model) {
    if (model == m_model) return;
    QObject::disconnect(m_connection);
    m_model = model;
    m_painted.reset();
    if (model) {
        // Recorded together with the update() below, so that the next backgroundsChanged is
        // compared with what this model shows now.
        m_painted = Painted{model->backgrounds(), model->width()};
        m_connection = connect(model, &GhostCalendarDetectorModel::backgroundsChanged, this,
                               &SlotBackgroundPainter::modelBackgroundsChanged);
    }
    update();
    Q_EMIT modelChanged();
}

void SlotBackgroundPainter::modelBackgroundsChanged() {
    Painted now{m_model->backgrounds(), m_model->width()};
    // The width is part of the comparison because meetings span it without storing it; a wider
    // column needs a repaint even if the backgrounds are equal.
    if (m_painted == now) return;
    m_painted = std::move(now);
    update();
}

namespace {

QPainterPath roundedBox(const QRectF& r, const slotlayer::Corners& c) {
    QPainterPath p;
    // Each radius is capped at half of the shorter side so that arcs cannot cross: a radius of 8
    // in a 40 by 10 box becomes 5.
    const double tl = std::min({c.topLeft, r.width() / 2, r.height() / 2});
    const double tr = std::min({c.topRight, r.width() / 2, r.height() / 2});
    const double bl = std::min({c.bottomLeft, r.width() / 2, r.height() / 2});
    const double br = std::min({c.bottomRight, r.width() / 2, r.height() / 2});
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // The outline runs clockwise. Qt counts angles counterclockwise from three o'clock, so this
    // arc goes from 90 at the top down to 0 on the right. A zero radius leaves a plain corner.
    if (tr > 0) p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0) p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0) p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

// Lines rising at 45 degrees, 1.5 px wide, 8 px apart, clipped to the path.
void paintStripes(QPainter* p, const QRectF& r, const QPainterPath& clip, const QColor& color) {
    p->save();
    p->setClipPath(clip, Qt::IntersectClip);
    p->setPen(QPen(color, 1.5));
    // Starts one height left of the box because each line leans right by that much; otherwise the
    // upper left would stay bare. A box 100 wide and 40 high at 0 gets 18 lines, from -40 to 96.
    for (double x = r.left() - r.height(); x < r.right(); x += 8)
        p->drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p->restore();
}

QColor blend(const QColor& over, const QColor& under) {
    // Flattens a translucent colour onto one treated as opaque: black at 25 percent over white
    // gives channels of 0.75. The result has full alpha and hides what was painted before.
    const double a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a), over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a), 1);
}

void drawCentred(QPainter* p, const QRectF& r, const QString& text, int pixelSize, int weight, const QColor& color,
                 int maxLines) {
    QFont f = p->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    p->setFont(f);
    p->setPen(color);
    const QFontMetricsF fm(f);
    QString shown = text;
    // Text that fits, or that may use one line only, is drawn in one line and elided if necessary.
    // Font and pen stay changed on the painter, so callers must set their own afterwards.
    if (maxLines <= 1 || fm.horizontalAdvance(text) <= r.width()) {
        shown = fm.elidedText(text, Qt::ElideRight, r.width());
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
        return;
    }
    // A band two lines high around the centre: with 16 px lines and a centre at 50 it spans 34 to
    // 66. It may reach up to one line beyond a low box.
    const QRectF lines(r.left(), r.center().y() - fm.height(), r.width(), fm.height() * 2);
    p->drawText(lines.intersected(r.adjusted(0, -fm.height(), 0, fm.height())), Qt::AlignCenter | Qt::TextWordWrap, shown);
}

}  // namespace

QRectF SlotBackgroundPainter::paintedArea() const {
    if (!m_model) return {};
    const slotlayer::SlotBackgrounds& bg = m_model->backgrounds();
    // Must name each list that paint() draws; a day holding only an unlisted kind would report an
    // empty area.
    if (bg.areas.empty() && bg.invertedCorners.empty() && bg.stripes.empty() && bg.meetings.empty() && bg.labels.empty())
        return {};
    return RasterPaintedItem::paintedArea();
}

void SlotBackgroundPainter::paint(QPainter* painter) {
    ++m_paintCount;
    Q_EMIT painted();
    if (!m_model) return;
    const auto& bg = m_model->backgrounds();
    const ColorScheme& colors = appTheme().colors;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    // The order is the stacking: later groups cover earlier ones, with meetings on top.
    for (const auto& a : bg.areas) {
        painter->setBrush(a.color);
        painter->drawPath(roundedBox(QRectF(a.left, a.top, a.right - a.left, a.height), a.corners));
    }
    for (const auto& c : bg.invertedCorners) {
        // Fills the strip with the flattened area colour, then cuts a rounded box out of it in the
        // background colour. What remains is the concave corner.
        painter->setBrush(blend(c.color, colors.onPrimary));
        painter->drawRect(QRectF(c.fillLeft, c.fillTop, c.fillWidth, c.height));
        painter->setBrush(colors.onPrimary);
        painter->drawPath(roundedBox(QRectF(c.cutLeft, c.cutTop, c.cutWidth, c.height), c.cutCorners));
    }
    for (const auto& s : bg.stripes) {
        const QRectF r(s.left, s.top, s.right - s.left, s.height);
        paintStripes(painter, r, roundedBox(r, {}), slotlayer::withAlpha(s.color, 45));
        if (!s.text.isEmpty())
            drawCentred(painter, r.adjusted(4, 2, -4, -2), s.text, 11, 600, slotlayer::withAlpha(s.color, 200), s.maxLines);
    }
    for (const auto& l : bg.labels) {
        const QRectF r(l.left + 4, 0, std::max(0.0, l.right - l.left - 8), 16);
        QFont f = painter->font();
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
        const QFontMetricsF fm(f);
        const double w = fm.horizontalAdvance(l.text);
        painter->save();
        painter->setFont(f);
        painter->setPen(l.color);
        if (w > r.width() && w > 0) {
            // Labels that are too wide shrink instead of being elided. A 120 px text in 60 px
            // gives a scale of 0.5, and the rectangle of 120 by 32 around the centre ends up as 60
            // by 16.
            const double s = r.width() / w;
            painter->translate(r.center());
            painter->scale(s, s);
            painter->drawText(QRectF(-w / 2, -8 / s, w, 16 / s), Qt::AlignCenter | Qt::TextSingleLine, l.text);
        } else {
            painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, l.text);
        }
        painter->restore();
    }
    const double width = m_model->width();
    for (const auto& m : bg.meetings) {
        const QRectF r(1, m.top, std::max(0.0, width - 2), m.height);
        const QPainterPath path = roundedBox(r, {});
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.primary);
        painter->drawPath(path);
        paintStripes(painter, r, path, slotlayer::withAlpha(colors.onPrimary, 35));
        drawCentred(painter, r.adjusted(4, 2, -4, -2), m.title, 11, 600, colors.onPrimary, 2);
        painter->setPen(Qt::NoPen);
    }
}

}  // namespace halvex
