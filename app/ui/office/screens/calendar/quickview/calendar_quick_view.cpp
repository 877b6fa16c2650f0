// The calendar's quick view: the panel's state in the view model, its key handler and its stepping
// from tile to tile, and the dialog of the portrait layout.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/debug_log.h"
#include "data/services/prescriptions/prescription_service.h"
#include "ui/office/screens/calendar/quickview/quick_view_rules.h"
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"
#include "ui/shared/theme/material_theme.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/event/appointment_tile_values.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace halvex {

namespace {

// Holds at most one view model: the one whose panel was opened last. As a QPointer it turns null
// by itself when that view model is destroyed, so callers test the result and need no clean-up.
QPointer<CalendarViewModel>& activeQuickViewSlot() {
    static QPointer<CalendarViewModel> slot;
    return slot;
}

// The application-wide handler: key-downs that reach a window, repeats left alone. A handled key
// goes no further.
class QuickViewKeyFilter final : public QObject {
public:
    explicit QuickViewKeyFilter(CalendarViewModel* owner) : m_owner(owner) {}

protected:
    // Returning true ends delivery of the key; false lets it travel on. An application filter sees
    // the same key press again for each object it is delivered to, so the window check keeps one
    // press from making several steps.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || !m_owner) return false;
        return m_owner->handleQuickViewKey(key->key());
    }

private:
    // Turns null once the view model is gone. The filter can outlive its detaching until
    // deleteLater runs, so the owner is tested for each key.
    QPointer<CalendarViewModel> m_owner;
};

// What the dialog draws, following the prescription's stream.
class QuickViewDialogContent final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap content READ content NOTIFY contentChanged)
public:
    QuickViewDialogContent(AppointmentWithDetails shown, std::vector<Therapist> therapists,
                           const PrescriptionWithDetails& first, Stream<std::optional<PrescriptionWithDetails>> stream)
        : m_shown(std::move(shown)), m_therapists(std::move(therapists)) {
        // Filling the content before listening means the dialog has something to draw at once,
        // without waiting for the stream's first value.
        apply(first);
        m_sub = stream.listen(this, [this](const std::optional<PrescriptionWithDetails>& p) {
            // An empty value, meaning the stream has no prescription to give, is ignored, so the
            // dialog keeps drawing the last one it received.
            if (p) apply(*p);
        });
    }
    QVariantMap content() const { return m_content; }

Q_SIGNALS:
    void contentChanged();

private:
    void apply(const PrescriptionWithDetails& p) {
        m_content = quickViewContent(m_shown, p, m_therapists, AppointmentIndicators(), appTheme().colors.error);
        Q_EMIT contentChanged();
    }
    // Fixed at opening: the stream renews the prescription part of the content, while the
    // appointment and the therapists stay as they were passed in.
    AppointmentWithDetails m_shown;
    std::vector<Therapist> m_therapists;
    QVariantMap m_content;
    Subscription m_sub;
};

}  // namespace

CalendarViewModel* CalendarViewModel::activeQuickView() { return activeQuickViewSlot().data(); }

void CalendarViewModel::closeActiveQuickView() {
    if (CalendarViewModel* vm = activeQuickView()) vm->closeQuickView();
}

std::vector<Therapist> CalendarViewModel::quickViewTherapists() const {
    std::vector<Therapist> out;
    out.reserve(m_therapistsWithDetails.size());
    for (const TherapistWithDetails& d : m_therapistsWithDetails) out.push_back(d.therapist);
    return out;
}

// Gives an invalid QVariant when the panel is closed or the appointment has no id yet.
QVariant CalendarViewModel::quickViewAppointmentIdVariant() const {
    if (!m_quickViewAppointment || !m_quickViewAppointment->appointment.id) return {};
    return QVariant(*m_quickViewAppointment->appointment.id);
}

// Reads one value from the prescription's stream. No id, no service, a failed read and an orphaned
// prescription all come out as nullopt, so callers have a single "cannot show this" case to
// handle.
QCoro::Task<std::optional<PrescriptionWithDetails>> CalendarViewModel::readQuickViewPrescription(
    std::optional<qint64> id) const {
    PrescriptionService* service = m_deps.actions.prescriptions;
    if (!id || !service) co_return std::nullopt;
    std::optional<PrescriptionWithDetails> found;
    try {
        if (auto first = co_await service->observePrescriptionWithDetailsById(*id).first()) found = std::move(*first);
    } catch (...) {
        debugLog(u"❌ Quick view: prescription "_qs + QString::number(*id) + u" not read"_qs);
    }
    // An orphan counts as not found: opening then falls back to the appointment itself, and a step
    // leaves the panel where it is.
    if (found && found->prescription.isOrphan()) found.reset();
    co_return found;
}

void CalendarViewModel::openAppointmentQuickView(qint64 appointmentId, bool asPanel) {
    if (auto a = storedAppointment(appointmentId)) openAppointmentQuickView(std::move(*a), asPanel);
}

// Chooses what to open: blockers get their own dialog, appointments without a readable
// prescription open in full, and the rest go to the panel or the dialog. Past these checks
// prescriptionId is set and the prescription service exists, which both show methods rely on.
QCoro::Task<void> CalendarViewModel::openAppointmentQuickView(AppointmentWithDetails appointment, bool asPanel) {
    if (!context()) co_return;
    if (appointment.appointment.blocker) {
        co_await openBlockerDialog(std::move(appointment));
        co_return;
    }
    if (!appointment.appointment.prescriptionId) {
        co_await openAppointment(std::move(appointment));
        co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    std::optional<PrescriptionWithDetails> prescription =
        co_await readQuickViewPrescription(appointment.appointment.prescriptionId);
    // The view model may have been destroyed or its screen left during the read. The guard has to
    // be tested first, because the other two calls already use this object.
    if (!self || isDisposed() || !contextMounted()) co_return;
    if (!prescription) {
        co_await openAppointment(std::move(appointment));
        co_return;
    }
    if (asPanel) {
        showQuickViewPanel(std::move(appointment), std::move(*prescription));
        co_return;
    }
    co_await showQuickViewDialog(std::move(appointment), std::move(*prescription));
}

void CalendarViewModel::showQuickViewPanel(AppointmentWithDetails appointment, PrescriptionWithDetails prescription) {
    // Ends updates for the previously shown prescription before the new one is stored; otherwise a
    // late value could appear under the wrong appointment.
    m_quickViewSubscription.cancel();
    // Copied out before the appointment is moved into the member on the next line.
    const qint64 prescriptionId = *appointment.appointment.prescriptionId;
    m_quickViewAppointment = std::move(appointment);
    m_quickViewPrescription = std::move(prescription);
    m_quickViewAnchorX = lastAppointmentTapX().value();
    // Has to follow the assignment of m_quickViewAppointment, since attaching does nothing while
    // no appointment is shown.
    attachQuickViewKeys();
    activeQuickViewSlot() = this;
    refreshQuickViewContent();
    notifyStateChanged();
    followQuickViewPrescription(prescriptionId);
}

// Keeps the panel's prescription current until the subscription is cancelled or replaced. Without
// a service the panel simply stays at what was read on opening.
void CalendarViewModel::followQuickViewPrescription(qint64 prescriptionId) {
    if (!m_deps.actions.prescriptions) return;
    m_quickViewSubscription = m_deps.actions.prescriptions->observePrescriptionWithDetailsById(prescriptionId).listen(
        this, [this](const std::optional<PrescriptionWithDetails>& p) {
            // An empty value leaves the last prescription on show, and a value arriving after
            // closing must not bring content back.
            if (!p || !m_quickViewAppointment) return;
            m_quickViewPrescription = *p;
            refreshQuickViewContent();
            notifyStateChanged();
        });
}

QCoro::Task<void> CalendarViewModel::showQuickViewDialog(AppointmentWithDetails appointment,
                                                         PrescriptionWithDetails prescription) {
    PrescriptionService* service = m_deps.actions.prescriptions;
    const qint64 prescriptionId = *appointment.appointment.prescriptionId;
    // Owned by this coroutine's frame, which stays alive while the dialog is awaited. The raw
    // pointer handed over as "follower" is therefore valid for as long as show() runs.
    auto content = std::make_unique<QuickViewDialogContent>(appointment, quickViewTherapists(), prescription,
                                                            service->observePrescriptionWithDetailsById(prescriptionId));
    OwnerGuard<CalendarViewModel> self(this);
    // The status action works with the prescription as it was at opening, even if the drawn
    // content has since been renewed. The panel's status change, by contrast, passes the followed
    // one.
    const PrescriptionWithDetails atOpening = prescription;
    const DialogCallbacks callbacks{
        {u"openAction"_qs,
         [self](const QVariantList& args) {
             // The dialog can still be on screen after the view model is gone or disposed; its
             // buttons then do nothing.
             if (self && !self->isDisposed()) self->openAppointment(args.value(0).value<AppointmentWithDetails>());
             return QVariant();
         }},
        {u"statusAction"_qs, [self, atOpening](const QVariantList& args) {
             if (self && !self->isDisposed())
                 self->changeAppointmentStatus(args.value(0).value<AppointmentWithDetails>(), std::nullopt, atOpening);
             return QVariant();
         }}};
    co_await dialogs().show(u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/quickview/AppointmentQuickViewDialog.qml"_qs,
                            {{u"follower"_qs, QVariant::fromValue<QObject*>(content.get())},
                             {u"appointment"_qs, QVariant::fromValue(appointment)}},
                            {}, callbacks);
}

void CalendarViewModel::refreshQuickViewContent() {
    if (!m_quickViewAppointment || !m_quickViewPrescription) {
        m_quickViewContent.clear();
        return;
    }
    m_quickViewContent = quickViewContent(*m_quickViewAppointment, *m_quickViewPrescription, quickViewTherapists(),
                                          AppointmentIndicators(), appTheme().colors.error);
}

// Gives up the subscription, the key filter and the slot but leaves the shown data alone. It may
// be called repeatedly, also when nothing is open.
void CalendarViewModel::releaseQuickView() {
    m_quickViewSubscription.cancel();
    detachQuickViewKeys();
    // Another view model may have opened its panel since and taken the slot; its entry must stay.
    if (activeQuickViewSlot() == this) activeQuickViewSlot() = nullptr;
}

void CalendarViewModel::closeQuickView() {
    releaseQuickView();
    // A second close ends here, so listeners are notified just once per closed panel.
    if (!m_quickViewAppointment) return;
    m_quickViewAppointment.reset();
    m_quickViewPrescription.reset();
    m_quickViewContent.clear();
    notifyStateChanged();
}

void CalendarViewModel::openQuickViewRow(const QVariant& details) {
    // A row without an appointment of its own stands for the one on show. The copy has to be taken
    // before closeQuickView(), which resets m_quickViewAppointment.
    std::optional<AppointmentWithDetails> target =
        details.canConvert<AppointmentWithDetails>() ? details.value<AppointmentWithDetails>() : m_quickViewAppointment;
    closeQuickView();
    if (target) openAppointment(std::move(*target));
}

void CalendarViewModel::changeQuickViewStatus(const QVariant& details) {
    std::optional<AppointmentWithDetails> target =
        details.canConvert<AppointmentWithDetails>() ? details.value<AppointmentWithDetails>() : m_quickViewAppointment;
    // The panel stays open here, unlike when a row is opened.
    if (target) changeAppointmentStatus(std::move(*target), std::nullopt, m_quickViewPrescription);
}

void CalendarViewModel::openQuickViewHeldMail() {
    // Copied first, because closing the panel resets the member.
    const std::optional<AppointmentWithDetails> shown = m_quickViewAppointment;
    closeActiveQuickView();
    if (shown) openHeldAppointmentMail(context(), *shown);
}

// ---- Keys

void CalendarViewModel::attachQuickViewKeys() {
    if (!m_quickViewAppointment || !QCoreApplication::instance()) return;
    // Drops an earlier filter first, so opening another appointment while the panel is up does not
    // leave two installed.
    detachQuickViewKeys();
    m_quickViewKeys = std::make_unique<QuickViewKeyFilter>(this);
    QCoreApplication::instance()->installEventFilter(m_quickViewKeys.get());
}

void CalendarViewModel::detachQuickViewKeys() {
    if (!m_quickViewKeys) return;
    // Later: Escape closes from inside the filter's own call.
    QObject* filter = m_quickViewKeys.release();
    // Removal stops further keys at once; the object itself is deleted when control is back in the
    // event loop.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter);
    filter->deleteLater();
}

// True means the key is used up. With the panel open, arrow keys count as handled even if there is
// no tile to step to, so they do not also act on the calendar beneath. Other keys pass through.
bool CalendarViewModel::handleQuickViewKey(int key) {
    if (!m_quickViewAppointment) return false;
    switch (key) {
    case Qt::Key_Escape:
        closeQuickView();
        return true;
    case Qt::Key_Down: return stepQuickViewInColumn(1);
    case Qt::Key_Up: return stepQuickViewInColumn(-1);
    case Qt::Key_Right: return stepQuickViewAcrossColumns(1);
    case Qt::Key_Left: return stepQuickViewAcrossColumns(-1);
    default: return false;
    }
}

// ---- Stepping

std::vector<qint64> CalendarViewModel::quickViewColumnOrder() const {
    // An empty selection means all therapists are shown, so the columns then follow the full list.
    // Those without an id are left out, as tiles are matched to columns by id.
    const auto& list = state().selectedTherapists.empty() ? state().therapists : state().selectedTherapists;
    std::vector<qint64> out;
    for (const Therapist& t : list)
        if (t.id) out.push_back(*t.id);
    return out;
}

std::vector<AppointmentWithDetails> CalendarViewModel::quickViewTilesOn(const QDate& day) const {
    std::vector<AppointmentWithDetails> tiles;
    // Store entries without a payload carry no appointment and are skipped.
    for (const auto& e : m_store.eventsOnDay(day))
        if (e.payload) tiles.push_back(*e.payload);
    return orderedQuickViewTiles(std::move(tiles), quickViewColumnOrder());
}

bool CalendarViewModel::stepQuickViewInColumn(int delta) {
    if (!m_quickViewAppointment) return false;
    const Appointment& current = m_quickViewAppointment->appointment;
    std::vector<AppointmentWithDetails> column;
    for (AppointmentWithDetails& t : quickViewTilesOn(current.start.toLocal().date()))
        if (t.appointment.therapistId == current.therapistId) column.push_back(std::move(t));
    const auto it = std::find_if(column.begin(), column.end(),
                                 [&](const AppointmentWithDetails& t) { return t.appointment.id == current.id; });
    // The shown appointment may have left this day or column in the store. There is then no
    // position to step from, and the panel stays put.
    if (it == column.end()) return true;
    // Signed, so that stepping up from the first tile gives -1 and is rejected. In a column of
    // three, stepping down from index 2 gives 3, which is also out of range: the ends do not wrap.
    const qsizetype target = (it - column.begin()) + delta;
    if (target >= 0 && target < qsizetype(column.size())) moveQuickViewTo(column[std::size_t(target)]);
    return true;
}

// Walks the columns in the given direction and skips empty ones. With order 4, 7, 9, the tile in
// column 4 and nothing in 7, a step right lands in 9; a further step right leaves the row and goes
// on to another day.
bool CalendarViewModel::stepQuickViewAcrossColumns(int delta) {
    if (!m_quickViewAppointment) return false;
    const Appointment current = m_quickViewAppointment->appointment;
    const std::vector<AppointmentWithDetails> tiles = quickViewTilesOn(current.start.toLocal().date());
    const std::vector<qint64> order = quickViewColumnOrder();
    const auto at = std::find(order.begin(), order.end(), current.therapistId);
    // A therapist who is not among the shown columns has no neighbours, so the step goes straight
    // to the next day.
    if (at != order.end()) {
        for (qsizetype i = (at - order.begin()) + delta; i >= 0 && i < qsizetype(order.size()); i += delta) {
            std::vector<AppointmentWithDetails> column;
            for (const AppointmentWithDetails& t : tiles)
                if (t.appointment.therapistId == order[std::size_t(i)]) column.push_back(t);
            if (column.empty()) continue;
            // The column is never empty here, so there is always a tile to pick. The shown start's
            // minute of the day is the measure, which keeps the step at about the same height.
            moveQuickViewTo(column[nearestTileByTimeOfDay(column, minuteOfDay(current.start))]);
            return true;
        }
    }
    return stepQuickViewToDay(delta);
}

bool CalendarViewModel::stepQuickViewToDay(int delta) {
    if (!m_quickViewAppointment) return false;
    const Timestamp start = m_quickViewAppointment->appointment.start;
    const QDate from = start.toLocal().date();
    // Looks at most two weeks ahead or back, taking the first day that has tiles. From 20 March a
    // step right tries 21 March to 3 April, a step left 19 back to 6 March. If all are empty, the
    // panel and the calendar stay where they are.
    for (int i = 1; i <= 14; ++i) {
        const QDate day = from.addDays(qint64(delta) * i);
        const std::vector<AppointmentWithDetails> tiles = quickViewTilesOn(day);
        if (tiles.empty()) continue;
        // Chosen among the tiles of all columns on that day, not just the current therapist's.
        const AppointmentWithDetails target = tiles[nearestTileByTimeOfDay(tiles, minuteOfDay(start))];
        jumpToDate(Timestamp::localMidnight(day));
        moveQuickViewTo(target);
        return true;
    }
    return true;
}

// Swaps the content of an open panel; key filter, slot and anchor stay as they were. Callers do
// not wait for it, so the key counts as handled before the prescription has been read.
QCoro::Task<void> CalendarViewModel::moveQuickViewTo(AppointmentWithDetails tile) {
    OwnerGuard<CalendarViewModel> self(this);
    std::optional<PrescriptionWithDetails> prescription = co_await readQuickViewPrescription(tile.appointment.prescriptionId);
    // If the panel was closed during the read, it must not reappear. A tile without a readable
    // prescription leaves the present one on show. Past this line prescriptionId is set, since no
    // prescription is read without it.
    if (!self || isDisposed() || !m_quickViewAppointment || !prescription) co_return;
    m_quickViewSubscription.cancel();
    const qint64 prescriptionId = *tile.appointment.prescriptionId;
    m_quickViewAppointment = std::move(tile);
    m_quickViewPrescription = std::move(*prescription);
    refreshQuickViewContent();
    notifyStateChanged();
    followQuickViewPrescription(prescriptionId);
}

}  // namespace halvex

#include "calendar_quick_view.moc"
