/*
 * Turns the completeness checks of a prescription into what a card shows, and runs the card's
 * fade-out once the prescription becomes complete. completenessSummary maps the check results to
 * entries with icon, label and focus target, from which the ring, the percentage and the manual
 * action follow. CompletenessBannerState takes each new result through evaluate, waits for the
 * frame to end and then for a timer, and reports fading until fadeFinished collapses the card. Its
 * deferred callbacks go through a BannerScheduler it owns and check that the state still exists
 * before they touch it.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_completeness_banner.h"
#include "core/owner_guard.h"

#include <QTimer>

#include <algorithm>

#include <cmath>
#include <map>

namespace halvex {

namespace {

using F = PrescriptionRequiredField;

class EventLoopScheduler : public BannerScheduler {
public:
    // Deleting the timers drops their connections, so no pending timeout reaches the scheduler
    // after it is gone. Callbacks handed to afterFrame are not tracked here and need their own
    // guard.
    ~EventLoopScheduler() override {
        for (auto& [id, timer] : m_timers) delete timer;
    }
    void afterFrame(std::function<void()> callback) override { QTimer::singleShot(0, std::move(callback)); }
    int start(int ms, std::function<void()> callback) override {
        // Ids start at 1, which leaves 0 free to mean that no timer is running.
        const int id = ++m_next;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [this, id, callback = std::move(callback)] {
            // The entry is removed before the callback runs, so the id is already spent when the
            // callback starts another timer.
            cancel(id);
            callback();
        });
        m_timers[id] = timer;
        timer->start(ms);
        return id;
    }
    void cancel(int id) override {
        if (auto it = m_timers.find(id); it != m_timers.end()) {
            // cancel is also called from the timer's own timeout handler, where deleting the timer
            // at once would destroy the lambda that is still running.
            it->second->deleteLater();
            it->second->stop();
            m_timers.erase(it);
        }
    }

private:
    int m_next = 0;
    std::map<int, QTimer*> m_timers;
};

}  // namespace

int requiredFieldIcon(PrescriptionRequiredField field) {
    switch (field) {
    case F::scan: return 0xE5FA;                     // document_scanner
    case F::date: return 0xE878;                     // event
    case F::numberOfAppointments: return 0xE9EF;     // tag
    case F::insuranceType: return 0xE8E8;            // verified_user
    case F::insuranceCompany: return 0xE0AF;         // business
    case F::diagnosis: return 0xE1DB;                // medical_information
    case F::patientName: return 0xE7FD;              // person
    case F::birthDate: return 0xE7E9;                // cake
    case F::patientAddress: return 0xE88A;           // home
    case F::doctor: return 0xF109;                   // medical_services
    case F::doctorPhone: return 0xE0CD;              // phone
    case F::doctorAddress: return 0xE0C8;            // location_on
    case F::gkvPrescriptionCategory: return 0xE574;  // category
    case F::gkvCoPayment: return 0xEA15;             // euro
    case F::gkvBsnr: return 0xEA67;                  // badge
    case F::gkvLanr: return 0xF045;                  // pin
    case F::gkvIcd10: return 0xE86F;                 // code
    }
    return 0;
}

QString requiredFieldFocusTarget(PrescriptionRequiredField field) {
    switch (field) {
    case F::numberOfAppointments: return u"numberOfAppointments"_qs;
    case F::insuranceCompany: return u"insuranceCompany"_qs;
    case F::diagnosis: return u"diagnosis"_qs;
    case F::patientName: return u"lastName"_qs;
    case F::patientAddress: return u"patientStreet"_qs;
    case F::doctor: return u"doctor"_qs;
    case F::doctorPhone: return u"officePhone"_qs;
    case F::doctorAddress: return u"officeStreet"_qs;
    case F::gkvBsnr: return u"doctorBsnr"_qs;
    case F::gkvLanr: return u"doctorLanr"_qs;
    case F::gkvIcd10: return u"icd10Code"_qs;
    // Scan, date, insurance type, birth date, prescription category and co-payment have no focus
    // target and end here.
    default: return {};
    }
}

QString requiredFieldChipTooltip(PrescriptionRequiredField field) {
    if (field == F::scan) return u"Das Rezept wurde noch nicht gescannt — tippen, um es jetzt zu scannen."_qs;
    return u"„"_qs + label(field) + u"“ fehlt noch — tippen, um das Feld auszufüllen."_qs;
}

double CompletenessSummary::ringValue() const {
    if (complete() || entries.empty()) return 1.0;
    // The missing entries are a subset of the entries, so the unsigned subtraction cannot wrap.
    // With 11 of 12 filled this gives 0.917, which percentText rounds to 92%.
    return double(entries.size() - missing.size()) / double(entries.size());
}

QString CompletenessSummary::percentText() const {
    return QString::number(qint64(std::round(ringValue() * 100))) + u'%';
}

bool CompletenessSummary::offersManualCompletion(bool editing) const {
    if (editing || missing.empty()) return false;
    return !(missing.size() == 1 && missing.front().field == F::scan);
}

CompletenessSummary completenessSummary(const PrescriptionCompletenessInput& input) {
    CompletenessSummary out;
    for (const PrescriptionCheckResult& r : prescriptionCompletenessChecks(input)) {
        CompletenessEntry e{r.field, r.filled, requiredFieldIcon(r.field), label(r.field),
                            requiredFieldFocusTarget(r.field)};
        out.entries.push_back(e);
        if (!r.filled) out.missing.push_back(e);
    }
    return out;
}

std::unique_ptr<BannerScheduler> BannerScheduler::eventLoop() { return std::make_unique<EventLoopScheduler>(); }

CompletenessBannerState::CompletenessBannerState(QObject* parent)
    : CompletenessBannerState(BannerScheduler::eventLoop(), parent) {}

CompletenessBannerState::CompletenessBannerState(std::unique_ptr<BannerScheduler> scheduler, QObject* parent)
    : QObject(parent), m_scheduler(std::move(scheduler)) {}

CompletenessBannerState::~CompletenessBannerState() {
    *m_alive = false;
    // The flag above stops a frame callback that is still queued, as that one has no id to cancel;
    // the timer can be cancelled by its id.
    cancelTimer();
}

void CompletenessBannerState::cancelTimer() {
    if (m_timer) m_scheduler->cancel(m_timer);
    m_timer = 0;
}

void CompletenessBannerState::evaluate(bool complete, bool editing) {
    // Snapshots before and after let this call emit changed once, and only when a flag differs,
    // however often the card is built.
    const bool before[] = {m_hasBeenIncomplete, m_completeShown, m_fadeScheduled, m_fadingOut, m_collapsed, m_complete};
    m_complete = complete;
    if (complete) {
        if (m_hasBeenIncomplete) {
            m_completeShown = true;
            if (!editing) {
                // Repeated builds while the wait or the fade is under way must not queue another
                // callback, and a collapsed card stays collapsed.
                if (!m_fadeScheduled && !m_fadingOut && !m_collapsed) {
                    m_fadeScheduled = true;
                    const OwnerGuard alive(this, m_alive);
                    m_scheduler->afterFrame([this, alive] {
                        // Edit mode may have come back (or the card gone) within the frame.
                        if (!alive || !m_fadeScheduled || m_fadingOut) return;
                        // Editing switched on and off within one frame leaves two callbacks
                        // queued, and both pass the check above. Cancelling here makes the second
                        // replace the first one's timer instead of running two.
                        cancelTimer();
                        m_timer = m_scheduler->start(kWaitMs, [this, alive] {
                            if (!alive) return;
                            m_timer = 0;
                            m_fadingOut = true;
                            Q_EMIT changed();
                        });
                        Q_EMIT changed();
                    });
                }
            } else if (m_fadeScheduled || m_fadingOut) {
                // m_collapsed is left alone: a collapsed card stays so in edit mode until the
                // prescription is incomplete again.
                m_fadeScheduled = m_fadingOut = false;
                cancelTimer();
            }
        }
    } else {
        m_hasBeenIncomplete = true;
        if (m_completeShown || m_fadingOut || m_collapsed || m_fadeScheduled) {
            m_completeShown = m_fadingOut = m_collapsed = m_fadeScheduled = false;
            cancelTimer();
        }
    }
    const bool after[] = {m_hasBeenIncomplete, m_completeShown, m_fadeScheduled, m_fadingOut, m_collapsed, m_complete};
    if (!std::equal(std::begin(before), std::end(before), std::begin(after))) Q_EMIT changed();
}

void CompletenessBannerState::fadeFinished() {
    if (!m_fadingOut || m_collapsed) return;
    m_collapsed = true;
    Q_EMIT changed();
}

// The order of the tests matters because the flags add up: when the fade ends, m_fadeScheduled,
// m_fadingOut and m_collapsed are set together, and the most advanced one has to win.
QString CompletenessBannerState::phase() const {
    if (m_collapsed) return u"collapsed"_qs;
    if (m_fadingOut) return u"fading"_qs;
    if (!m_hasBeenIncomplete) return u"neverIncomplete"_qs;
    if (!m_complete) return u"incomplete"_qs;
    if (m_fadeScheduled) return u"waiting"_qs;
    return u"completeEditing"_qs;
}

}  // namespace halvex
