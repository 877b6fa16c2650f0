/*
 * Builds view models for the waitlist, its entry editor and the appointment requests from streams
 * that already hold their value. Patients and therapists come from the shared patient samples, and
 * the entries and requests refer to them by id or by position. Dates are counted from the clock's
 * current day, so an entry keeps its age whenever the samples are built.
 */
#include "waitlist_samples.h"

#include "patient_samples.h"

#include "core/clock.h"
#include "ui/office/screens/appointmentrequests/appointment_requests_view_model.h"
#include "ui/office/screens/waitlist/entry/waitlist_entry_view_model.h"
#include "ui/office/screens/waitlist/waitlist_view_model.h"

#include <QTime>

namespace halvex::samples {

namespace {

QDate today() { return Clock::now().toLocal().date(); }

// The value is added before the stream is returned, and a replaying stream keeps it for whoever
// subscribes later.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

std::vector<Patient> patients() {
    std::vector<Patient> out;
    for (const PatientWithDetails& p : samplePatients(today())) out.push_back(p.patient);
    // Needs at least one sample patient. The text is set on this copy only; the patients with
    // details in sampleWaitlistViewModel come straight from samplePatients and do not get it.
    out[0].availability = u"Mo und Mi ab 16 Uhr, Fr vormittags"_qs;
    return out;
}

// Age and validity together decide whether an entry has run out: entry 5 is 20 days old and valid
// for 7, so it ended 13 days ago, while entry 3, with 6 and 10, has four days left.
WaitlistEntry entry(qint64 id, qint64 patientId, int daysAgo, int days, const char16_t* urgency, const char16_t* text,
                    std::optional<qint64> therapist = std::nullopt) {
    WaitlistEntry e;
    e.id = id, e.officeId = 1, e.patientId = patientId, e.durationDays = days;
    e.createdAt = Timestamp::localFromParts(today().addDays(-daysAgo), QTime(9, 10));
    e.urgency = QString::fromUtf16(urgency), e.availabilityText = QString::fromUtf16(text);
    e.preferredTherapistId = therapist;
    return e;
}

std::vector<TherapistWithDetails> therapistsWithDetails() {
    std::vector<TherapistWithDetails> out;
    for (const Therapist& t : sampleTherapists()) {
        TherapistWithDetails d{.therapist = t};
        for (int day = 0; day < 5; ++day) {
            TherapistWorkingHour w;
            w.therapistId = *t.id, w.weekday = day, w.startTime = {7, 30}, w.endTime = {18, 0};
            d.workingHours.push_back(w);
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace

QObject* sampleWaitlistViewModel(const QString& kind, QObject* parent) {
    WaitlistViewModel::Dependencies d;
    std::vector<WaitlistEntry> entries;
    if (kind != u"empty") {
        entries = {
            entry(1, 101, 3, 14, u"normal", u"Mo und Mi ab 16 Uhr, Fr vormittags", 1),
            entry(2, 103, 1, 14, u"high", u"Di und Do vormittags"),
            entry(3, 104, 6, 10, u"normal", u"", 3),
            entry(4, 105, 0, 7, u"normal", u"Jeden Tag ab 15 Uhr"),
            entry(5, 102, 20, 7, u"high", u"Montags ab 8 Uhr", 2),
            entry(6, 999, 2, 14, u"normal", u"Nachmittags"),
        };
    }
    d.entries = holding(entries);
    d.patients = holding(patients());
    d.therapists = holding(sampleTherapists());
    // These are entry ids, given ready-made and not worked out from the availability texts. Entry
    // 5 is both matched and expired. The set stays the same for "empty", where no entry carries
    // these ids.
    d.matches = holding(QSet<qint64>{1, 4, 5});
    d.patientsWithDetails = holding(samplePatients(today()));
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{});
    d.invoices = holding(std::vector<Invoice>{});
    return new WaitlistViewModel(std::move(d), parent);
}

QObject* sampleWaitlistEntryViewModel(const QString& kind, QObject* parent) {
    WaitlistEntryViewModel::Dependencies d;
    d.getOffice = []() -> QCoro::Task<std::optional<Office>> {
        Office o;
        o.id = 1, o.slotLength = 30;
        co_return o;
    };
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    d.therapists = holding(sampleTherapists());
    d.therapistsWithDetails = holding(therapistsWithDetails());
    WaitlistEntry existing = entry(7, 103, 2, 14, u"high", u"Di und Do vormittags, Sa ab 9 Uhr", 2);
    existing.appointmentMinutes = 45;
    existing.note = u"Nach Knie-OP, bevorzugt früh"_qs;
    WaitlistEntry shortOne = entry(8, 104, 0, 3, u"normal", u"Mo-Fr ab 14 Uhr");
    // Both entries are always in the stream; the id chosen below decides which one the editor
    // shows.
    d.entries = holding(std::vector<WaitlistEntry>{existing, shortOne});
    d.patients = holding(patients());
    // Exactly one of the two gets a value: an entry to edit, or, for any other kind, patient 101
    // for a new entry.
    std::optional<qint64> entryId, patientId;
    if (kind == u"existing") entryId = 7;
    else if (kind == u"short") entryId = 8;
    else patientId = 101;
    auto* vm = new WaitlistEntryViewModel(entryId, patientId, std::move(d), parent);
    vm->start();
    return vm;
}

QObject* sampleRequestsViewModel(const QString& kind, QObject* parent) {
    AppointmentRequestsViewModel::Dependencies d;
    std::vector<AppointmentWithDetails> list;
    if (kind != u"empty") {
        const auto therapists = sampleTherapists();
        const auto all = samplePatients(today());
        // `patient` and `therapist` are positions in the sample lists, not ids; the ids are read
        // from the records found there. Position 6 calls for at least seven patients.
        const auto request = [&](qint64 id, int patient, int therapist, int inDays, int hour, int minute) {
            AppointmentWithDetails a;
            a.patient = all[std::size_t(patient)].patient;
            a.therapist = therapists[std::size_t(therapist)];
            a.appointment.id = id, a.appointment.officeId = 1, a.appointment.status = u"requested"_qs;
            a.appointment.patientId = *a.patient.id, a.appointment.therapistId = *a.therapist.id;
            a.appointment.start = Timestamp::localFromParts(today().addDays(inDays), QTime(hour, minute));
            // 30 minutes make 1,800,000,000 microseconds. The LL suffix keeps the product in 64
            // bits; a 32-bit int would overflow from 36 minutes on.
            a.appointment.end = a.appointment.start.addMicros(30LL * 60 * 1000000);
            return a;
        };
        // Request 12 is for today at 8:00, so its start is past only once the clock is later than
        // that. By time the order would be 12, 11, 13.
        list = {request(11, 3, 0, 2, 10, 0), request(12, 0, 1, 0, 8, 0), request(13, 6, 2, 5, 16, 30)};
    }
    d.appointments = holding(list);
    return new AppointmentRequestsViewModel(std::move(d), parent);
}

}  // namespace halvex::samples
