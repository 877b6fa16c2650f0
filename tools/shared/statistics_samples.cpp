/*
 * Builds the statistics and selection e-mail view models over made-up records of one practice. The
 * records come from loop counters and remainders instead of random numbers, so calls on the same
 * day give the same people and bookings, with dates set relative to today. The lists refer to each
 * other by fixed ids: patients from 100, prescriptions from 700, the placeholder prescription 990.
 * demoFinance() contributes its own appointments and prescription, which are appended to the demo
 * ones. The office stream of each statistics view model is kept in a shared table, where
 * moveSamplePractice() finds it later.
 */
#include "statistics_samples.h"

#include "core/clock.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/holiday/holiday_service.h"
#include "ui/office/screens/statistics/selectionemail/selection_email_view_model.h"
#include "ui/office/screens/statistics/statistics_view_model.h"

#include <QHash>
#include <QTime>

#include <cmath>
#include <set>

namespace halvex::samples {

namespace {

// The value is added before anyone listens; a replaying stream still hands it to the view model
// that subscribes later.
template <typename T>
Stream<T> replayingOf(T value) {
    Stream<T> s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// A short stroke around a point of the body picture, bent a little per patient.
Json strokeAround(double x, double y, int seed) {
    Json points = Json::array();
    for (int i = 0; i < 6; ++i) {
        // t runs from -0.5 to 0.5 over the six points, so the stroke is about 0.06 wide around x.
        // Sine and cosine of the seed shift the points by at most 0.01 across and 0.015 down or
        // up; the same seed gives the same stroke.
        const double t = i / 5.0 - 0.5;
        points.push_back({{"x", x + t * 0.06 + 0.01 * std::sin(seed + i)}, {"y", y + 0.015 * std::cos(seed * 3 + i)}});
    }
    return {{"strokes", Json::array({points})}};
}

std::vector<Therapist> demoTherapists() {
    std::vector<Therapist> therapists;
    for (int i = 0; i < 2; ++i) {
        Therapist t;
        // The id is the index plus one. demoAppointments() relies on this when it sets therapistId
        // to 1 + n % 2 and takes the record at n % 2.
        t.id = i + 1, t.officeId = 1, t.firstName = demo::kTherapists[std::size_t(i)].firstName.toString();
        t.lastName = demo::kTherapists[std::size_t(i)].lastName.toString(), t.color = i + 1;
        therapists.push_back(t);
    }
    return therapists;
}

// Monday to Friday 8 to 13 and 14 to 18 for the first therapist; Monday to Thursday 9 to 17 for the second.
std::vector<TherapistWorkingHour> demoWorkingHours() {
    std::vector<TherapistWorkingHour> out;
    // Weekdays count from 0 for Monday here, unlike QDate::dayOfWeek(), which starts at 1.
    const auto add = [&](qint64 therapist, int weekday, int from, int to) {
        TherapistWorkingHour h;
        h.therapistId = therapist, h.officeId = 1, h.weekday = weekday, h.startTime = {from, 0}, h.endTime = {to, 0};
        out.push_back(h);
    };
    // The comma joins both calls into the loop body: a morning and an afternoon row per day, ten
    // rows in all. The gap from 13 to 14 exists only as the space between the two rows.
    for (int d = 0; d < 5; ++d) add(1, d, 8, 13), add(1, d, 14, 18);
    for (int d = 0; d < 4; ++d) add(2, d, 9, 17);
    return out;
}

// A week's holiday of the second therapist five weeks ago.
std::vector<TherapistAbsence> demoAbsences() {
    const QDate today = Clock::now().toLocal().date();
    // dayOfWeek() is 1 on Monday, so the first part goes back to this week's Monday and the 35
    // days keep the weekday. On a Wednesday that makes 2 + 35 = 37 days back.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1) - 35);
    TherapistAbsence a;
    a.therapistId = 2, a.officeId = 1, a.reason = u"Urlaub"_qs;
    a.startDate = Timestamp::localMidnight(monday), a.endDate = Timestamp::localMidnight(monday.addDays(5));
    return {a};
}

// Towns round Stuttgart where the sample patients live.
struct SamplePlace {
    double lat, lon;
};
constexpr SamplePlace kSamplePlaces[] = {
    {48.7758, 9.1829}, {48.8049, 9.2139}, {48.7406, 9.3108}, {48.8975, 9.1916}, {48.6856, 9.0112}, {48.7133, 9.0028},
    {48.8306, 9.3169}, {48.8089, 9.2758}, {48.7981, 9.0103}, {48.8617, 9.1842}, {48.6600, 9.2200}, {48.7300, 9.1000},
    {48.7500, 9.1700}, {48.8300, 9.1500}, {48.9464, 9.4322}, {48.7033, 9.6528}, {48.4914, 9.2043}, {48.5216, 9.0576},
};

// The n-th patient's home: every third right at a town's centre (so some share a place), the others a little
// off it; every ninth has none.
std::optional<QString> sampleLocation(int n) {
    // This comes before the other cases, so patients 8, 17, 26, 35 and 44 of the fifty have no
    // place.
    if (n % 9 == 8) return std::nullopt;
    // There are 18 places, and 7 shares no factor with 18, so 18 consecutive numbers reach each
    // place once. Patients 0 and 18 both get index 0, and as multiples of three they sit on
    // exactly the same point. Another number of places may break this spread.
    const SamplePlace& at = kSamplePlaces[std::size_t(n * 7) % std::size(kSamplePlaces)];
    const double lat = at.lat + (n % 3 == 0 ? 0 : 0.012 * std::sin(n * 1.7));
    const double lon = at.lon + (n % 3 == 0 ? 0 : 0.018 * std::cos(n * 2.3));
    // The text has the form "48.775800,9.182900". QString::number() writes a decimal point
    // whatever the locale, so the comma is a clear separator.
    return QString::number(lat, 'f', 6) + u',' + QString::number(lon, 'f', 6);
}

// The sample practices' postcodes the location lookup knows (the demo's own is not among them, so it
// stays at the default place).
Json sampleZipRows(const QString& zip) {
    if (zip == u"70173") return Json::array({{{"latitude", 48.7758}, {"longitude", 9.1829}}});
    // The coordinates are texts here and numbers in the row above, so the samples cover both forms
    // of answer. An unknown postcode gives an empty array, not an error.
    if (zip == u"80331") return Json::array({{{"latitude", "48.1374"}, {"longitude", "11.5755"}}});
    return Json::array();
}

// Maps a statistics view model to its office stream. The entry is made in
// sampleStatisticsViewModel() and removed when the object is destroyed; the pointer serves only as
// a key.
QHash<QObject*, Stream<std::optional<Office>>>& sampleOfficeStreams() {
    static QHash<QObject*, Stream<std::optional<Office>>> streams;
    return streams;
}

// Works in three passes: fifty patients with one to four appointments each, then a calendar made
// of copies of those, then six new patients made from copies as well. appointmentId runs through
// all three, so no id repeats in the list. The patients' ids do not depend on the date, which lets
// other functions call this again and find the same people.
std::vector<AppointmentWithDetails> demoAppointments() {
    const QDate today = Clock::now().toLocal().date();
    const std::vector<Therapist> therapists = demoTherapists();
    std::vector<AppointmentWithDetails> out;
    qint64 appointmentId = 1;
    for (int n = 0; n < 50; ++n) {
        const bool female = n % 2 == 0;
        Patient p;
        p.id = 100 + n, p.officeId = 1;
        // Even numbers take a female and odd ones a male first name, each list advancing every
        // second patient. Patients 0 and 1 both read index 0, of different lists.
        p.firstName = (female ? demo::kFemaleFirstNames : demo::kMaleFirstNames)[std::size_t(n / 2)].toString();
        p.lastName = demo::kLastNames[std::size_t(n)].toString();
        // Numbers 5, 22 and 39 become "divers"; their first name still follows the even and odd
        // rule.
        p.gender = n % 17 == 5 ? u"divers"_qs : female ? u"female"_qs : u"male"_qs;
        // The age by year lies between 6 and 85: patient 1 gets 6 + 37 = 43 and 2 February. 37
        // shares no factor with 80, so no two of the fifty have the same birth year. The day ends
        // at 27, which exists in every month.
        p.birthDate = Timestamp::localMidnight(QDate(today.year() - (6 + (n * 37) % 80), 1 + n % 12, 1 + n % 27));
        p.location = sampleLocation(n);
        // Patients 2, 5, 8 and so on stay without an address, which leaves 34 of the fifty with
        // one. sampleSelectionEmail() needs at least 23.
        if (n % 3 != 2) p.email = p.firstName.toLower() + u'.' + p.lastName.toLower() + u'@' + demo::kMailDomain.toString();
        const auto& complaint = demo::kComplaints[std::size_t(n % demo::kComplaints.size())];
        PainArea area{.id = 500 + n, .patientId = *p.id, .officeId = 1, .createdAt = Timestamp::localMidnight(today.addDays(-90)),
                      .data = strokeAround(complaint.x, complaint.y, n)};
        // One to four appointments, 123 for the fifty patients together. They are also the first
        // stock the calendar below copies from.
        for (int k = 0; k < 1 + n % 4; ++k) {
            AppointmentWithDetails a;
            a.appointment.id = appointmentId++, a.appointment.officeId = 1, a.appointment.patientId = *p.id;
            a.appointment.therapistId = 1 + n % 2;
            // The week back is (n + 5k) % 10, and k moves the weekday on. Patient 0 starts today,
            // and his second appointment is 35 - 1 = 34 days ago.
            a.appointment.start = Timestamp::localFromParts(today.addDays(-7 * ((n + k * 5) % 10) + k), QTime(8 + n % 9, 0));
            a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60'000'000);
            a.appointment.status = u"completed"_qs;
            // 700 + n is the id demoPrescriptions() gives to the same patient's prescription.
            // Patients 4, 9, 14 and so on have appointments without one.
            if (n % 5 != 4) a.appointment.prescriptionId = 700 + n;
            a.therapist = therapists[std::size_t(n % 2)];
            a.patient = p;
            a.painArea = area;
            out.push_back(a);
        }
    }
    // The calendar around today: the past year well booked, the coming weeks filling up.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    for (int week = -52; week <= 6; ++week) {
        // Past weeks get 9 to 13 slots a day. The remainder of a negative number can be negative
        // in C++, hence the + 5 and the second % 5: week -52 gives -344 % 5 = -4, then 1, so 10
        // slots. From the current week on the count falls 9, 7, 5, 3, 1, and max() holds it at 0
        // for the last two weeks.
        const int perDay = week < 0 ? 9 + ((week * 7 + 20) % 5 + 5) % 5 : std::max(0, 9 - 2 * week);
        for (int day = 0; day < 5; ++day) {
            for (int t = 0; t < 2; ++t) {
                // The second therapist has no Friday, as in demoWorkingHours(); change both
                // together.
                if (t == 1 && day == 4) continue;
                for (int k = 0; k < perDay - t; ++k) {
                    // Picks an earlier entry to copy. out grows inside this loop, so copies of
                    // copies occur. Early weeks give a negative sum, -412 for the first slot of
                    // week -52; converted to unsigned, the remainder is still a valid index.
                    const std::size_t n = std::size_t(week * 31 + day * 7 + t * 3 + k + 1200) % out.size();
                    AppointmentWithDetails a = out[n];
                    a.appointment.id = appointmentId++;
                    // The copy brings the therapist of its source, so the id and the record have
                    // to be replaced together.
                    a.appointment.therapistId = t + 1, a.therapist = therapists[std::size_t(t)];
                    // Slots start 36 minutes apart, k * 3 / 5 of an hour: k = 1 is 8:36 and k = 2
                    // is 9:12 for the first therapist, an hour later for the second. With 30
                    // minutes each they do not overlap.
                    a.appointment.start = Timestamp::localFromParts(monday.addDays(7 * week + day), QTime(8 + t + (k * 3) / 5, (k * 3 % 5) * 12));
                    a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60'000'000);
                    a.appointment.status = week < 0 ? u"completed"_qs : u"planned"_qs;
                    // Now and then a patient did not come or called off.
                    const std::size_t outcome = std::size_t(week * 13 + day * 5 + k * 7 + 400) % 37;
                    if (week < 0 && outcome < 5)
                        a.appointment.status = outcome < 2 ? u"didNotShowUp"_qs : outcome < 3 ? u"canceledByPatient"_qs
                                                           : outcome < 4 ? u"canceledLate"_qs : u"canceledByOffice"_qs;
                    out.push_back(a);
                }
            }
        }
    }
    // Six new patients in the last four weeks.
    for (int n = 0; n < 6; ++n) {
        // A copy of an early entry under a new identity. The ids 160 to 165 lie beyond the fifty
        // patients' 100 to 149, and both the patient record and the appointment must carry them.
        // The prescription is dropped because it belongs to the source patient.
        AppointmentWithDetails a = out[std::size_t(n * 7)];
        a.appointment.id = appointmentId++;
        a.patient.id = 160 + n, a.appointment.patientId = 160 + n, a.appointment.prescriptionId.reset();
        a.patient.lastName = demo::kLastNames[std::size_t(49 - n)].toString();
        // The visits lie 3, 7, 11, 15, 19 and 23 days back.
        a.appointment.start = Timestamp::localFromParts(today.addDays(-3 - n * 4), QTime(9 + n, 30));
        a.appointment.end = a.appointment.start.addMicros(qint64(45) * 60'000'000);
        out.push_back(a);
    }
    return out;
}

// One prescription for most demo patients (some closed, some still running), and two no appointment
// was ever booked for.
std::vector<Prescription> demoPrescriptions() {
    const QDate today = Clock::now().toLocal().date();
    std::vector<Prescription> out;
    for (int n = 0; n < 50; ++n) {
        Prescription p;
        p.id = 700 + n, p.officeId = 1, p.patientId = 100 + n;
        p.createdAt = Timestamp::localMidnight(today.addDays(-80 + n % 10));
        p.date = p.createdAt;
        // Every third patient is prescribed 1 + n % 4, the number the first pass of
        // demoAppointments() also uses: patient 3 gets four of each. The others have 6.
        p.numberOfAppointments = n % 3 == 0 ? 1 + n % 4 : 6;
        if (n % 2 == 0) p.noMoreAppointmentsConfirmedAt = Timestamp::localMidnight(today.addDays(-3));
        out.push_back(p);
    }
    for (int k = 0; k < 2; ++k) {
        Prescription p;
        // No sample appointment carries 800 or 801, which is what makes these two unbooked. Their
        // patients, 100 and 101, have another prescription as well.
        p.id = 800 + k, p.officeId = 1, p.patientId = 100 + k;
        p.createdAt = Timestamp::localMidnight(today.addDays(-100 - k * 20));
        p.numberOfAppointments = 6;
        out.push_back(p);
    }
    return out;
}

// Seven patients waiting, two of them urgently.
std::vector<WaitlistEntry> demoWaitlist() {
    const Timestamp now = Clock::now();
    std::vector<WaitlistEntry> out;
    for (int k = 0; k < 7; ++k) {
        WaitlistEntry e;
        e.id = 900 + k, e.officeId = 1, e.patientId = 130 + k, e.durationDays = 42;
        // The entries are 3, 7, 11 and so on up to 27 days old. The patients 130 to 136 are among
        // the fifty of demoAppointments().
        e.createdAt = now.addMicros(-qint64(3 + k * 4) * 86'400'000'000);
        e.urgency = k % 3 == 1 ? u"high"_qs : u"normal"_qs;
        out.push_back(e);
    }
    return out;
}

// Two years of invoices: 25 a month, the older ones paid by bank transfer within a few days to several
// weeks, the recent ones partly open, some long overdue, a partial payment, a draft and a cancellation.
struct DemoFinance {
    std::vector<Invoice> invoices;
    std::vector<BankTransaction> transactions;
    std::vector<InvoiceItem> items;
    std::vector<AppointmentWithDetails> appointments;  // without prescription, this year
    std::vector<Prescription> prescriptions;           // the placeholder prescription they hang on
};

// smallBusinessCents is the sum, in cents, of the invoices for this year's treatments without
// prescription. It shapes just the second half; the two years of ordinary invoices are the same
// for any value.
DemoFinance demoFinance(qint64 smallBusinessCents) {
    const Timestamp now = Clock::now();
    const QDate today = now.toLocal().date();
    constexpr qint64 kDay = 86'400'000'000;
    DemoFinance f;
    // One counter numbers the invoices, transfers, items and appointments made here, so an id does
    // not repeat among them.
    qint64 id = 5000;
    // Books a transfer for an invoice, which needs its id and createdAt set before the call.
    // Invoices count cents while a transfer holds euros: 4'680 becomes 46.80. The booking falls on
    // local midnight, afterDays after the invoice's day.
    const auto pay = [&](const Invoice& invoice, qint64 cents, int afterDays, QString status = u"matched"_qs) {
        BankTransaction t;
        t.id = id++, t.officeId = 1, t.matchedInvoiceId = invoice.id, t.matchingStatus = std::move(status);
        t.amount = double(cents) / 100.0, t.currency = u"EUR"_qs;
        t.bookingDate = Timestamp::localMidnight(invoice.createdAt.toLocal().date().addDays(afterDays));
        t.createdAt = t.bookingDate, t.updatedAt = t.bookingDate;
        f.transactions.push_back(t);
    };
    for (int day = 730; day >= 0; day -= 1) {
        if (day % 29 == 5 || QDate(today.addDays(-day)).dayOfWeek() > 5) continue;
        const int n = day % 3 == 0 ? 2 : 1;
        for (int k = 0; k < n; ++k) {
            Invoice i;
            i.id = id++, i.officeId = 1, i.patientId = 100 + (day + k) % 50, i.payerType = u"self_pay"_qs;
            i.type = u"invoice"_qs, i.currency = u"EUR"_qs;
            i.createdAt = Timestamp::localFromParts(today.addDays(-day), QTime(10 + k, 15));
            i.issuedAt = i.createdAt;
            // The amounts run from 46.80 to 311.30 euros in steps of 11.50. One day back with k =
            // 0 gives 37 % 24 = 13, so 4'680 + 14'950 = 19'630 cents.
            i.totalCents = 4'680 + ((day * 37 + k * 101) % 24) * 1'150;
            const int delay = 2 + (day * 7 + k * 11) % 45;
            // delay is 2 to 46 days. An invoice older than its delay is paid and has a transfer. A
            // younger one on a day divisible by five counts as paid without a transfer: day 10 has
            // a delay of 2 + 70 % 45 = 27, so it takes that path.
            if (day > delay || day % 5 == 0) {
                i.status = u"paid"_qs;
                if (day > delay) pay(i, i.totalCents, delay);
            } else {
                i.status = u"issued"_qs;
            }
            // Now and then one stays open for long, or was paid only in part.
            if (day > 45 && day < 200 && day % 23 == 0) i.status = u"issued"_qs;
            if (day > 35 && day < 120 && day % 31 == 0) {
                i.status = u"issued"_qs;
                pay(i, i.totalCents / 2, 14, u"amount_mismatch"_qs);
            }
            f.invoices.push_back(i);
        }
    }
    // Both are copies of ordinary invoices and are taken before either is appended, so back() and
    // size() - 3 still refer to the list of the loop. The cancellation has the negated total of
    // the invoice it copies, and the two add up to zero.
    Invoice draft = f.invoices.back();
    draft.id = id++, draft.status = u"draft"_qs, draft.issuedAt.reset();
    Invoice storno = f.invoices[f.invoices.size() - 3];
    storno.id = id++, storno.type = u"storno"_qs, storno.status = u"issued"_qs, storno.totalCents = -storno.totalCents;
    f.invoices.push_back(draft);
    f.invoices.push_back(storno);

    // Treatments without prescription this year, billed on paid invoices.
    Prescription orphan;
    // The appointments below refer to this prescription by 990 and to its patient by 104.
    orphan.id = 990, orphan.officeId = 1, orphan.patientId = 104, orphan.type = u"orphan"_qs;
    orphan.createdAt = Timestamp::localMidnight(QDate(today.year(), 1, 2));
    f.prescriptions.push_back(orphan);
    constexpr int kTreatments = 40;
    const QDate first(today.year(), 1, 2);
    // At least 1, so that the offsets below do not become negative in the first days of January. k
    // * span / kTreatments stays below span: with 100 days gone the last treatment falls on day
    // 97. While span is under 40, several share a day.
    const qint64 span = std::max<qint64>(1, first.daysTo(today));
    for (int k = 0; k < kTreatments; ++k) {
        AppointmentWithDetails a;
        a.appointment.id = id++, a.appointment.officeId = 1, a.appointment.patientId = 104, a.appointment.therapistId = 1;
        a.appointment.prescriptionId = 990, a.appointment.status = u"completed"_qs;
        a.appointment.start = Timestamp::localFromParts(first.addDays(qint64(k) * span / kTreatments), QTime(17, 0));
        a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60'000'000);
        a.patient.id = 104, a.patient.firstName = u"Sabine"_qs, a.patient.lastName = demo::kLastNames[4].toString();
        f.appointments.push_back(a);
        // One invoice per treatment, paid by transfer a few days later.
        Invoice billed;
        billed.id = id++, billed.officeId = 1, billed.patientId = 104, billed.type = u"invoice"_qs, billed.status = u"paid"_qs;
        billed.payerType = u"self_pay"_qs, billed.currency = u"EUR"_qs;
        billed.createdAt = a.appointment.end, billed.issuedAt = billed.createdAt;
        // The first invoice takes the remainder of the division, so the forty add up to the
        // requested sum to the cent. 1'385'000 gives 34'625 each; 1'385'007 would make the first
        // 34'632.
        billed.totalCents = smallBusinessCents / kTreatments + (k == 0 ? smallBusinessCents % kTreatments : 0);
        // The item is the link between the invoice and the treatment: the invoice itself names no
        // appointment.
        InvoiceItem item;
        item.id = id++, item.invoiceId = *billed.id, item.officeId = 1, item.appointmentId = a.appointment.id;
        item.unitPriceCents = billed.totalCents, item.totalCents = billed.totalCents;
        f.items.push_back(item);
        const int delay = 3 + k % 9;
        // A transfer is booked only if its day has come; otherwise the invoice goes back to open.
        // This has to happen before push_back(), which stores a copy.
        if (billed.createdAt.addMicros(delay * kDay) < now) pay(billed, billed.totalCents, delay);
        else billed.status = u"issued"_qs;
        f.invoices.push_back(billed);
    }
    return f;
}

}  // namespace

QObject* sampleStatisticsViewModel(const QString& kind, QObject* parent) {
    StatisticsViewModel::Dependencies d;
    // Unknown kinds are not rejected: a name that is compared nowhere in this function behaves
    // like "demo".
    const bool withRecords = kind != u"empty" && kind != u"loading";
    // The year's treatments without prescription: well below the limit, or close to it.
    const DemoFinance finance = withRecords ? demoFinance(kind == u"financeWarning" ? 2'462'040 : 1'385'000) : DemoFinance{};
    if (kind == u"loading") {
        // No value is added, so the view model goes on waiting for the list. "empty" instead
        // delivers a list without entries.
        d.appointments = Stream<std::vector<AppointmentWithDetails>>::replaying();
    } else {
        std::vector<AppointmentWithDetails> appointments = withRecords ? demoAppointments() : std::vector<AppointmentWithDetails>{};
        appointments.insert(appointments.end(), finance.appointments.begin(), finance.appointments.end());
        d.appointments = replayingOf(std::move(appointments));
    }
    Office office;
    office.id = 1, office.name = demo::kPracticeName.toString(), office.zip = demo::kPracticeZip.toString();
    d.office = replayingOf(std::optional<Office>(office));
    d.lookupZip = [](QString zip) -> QCoro::Task<Json> { co_return sampleZipRows(zip); };
    // Has to be copied before d is moved into the view model. A value added to this copy later
    // reaches the view model, which moveSamplePractice() counts on.
    const Stream<std::optional<Office>> officeStream = d.office;
    if (withRecords) {
        d.therapists = replayingOf(demoTherapists());
        d.workingHours = replayingOf(demoWorkingHours());
        d.absences = replayingOf(demoAbsences());
        std::vector<Prescription> prescriptions = demoPrescriptions();
        prescriptions.insert(prescriptions.end(), finance.prescriptions.begin(), finance.prescriptions.end());
        d.prescriptions = replayingOf(std::move(prescriptions));
        d.invoices = replayingOf(finance.invoices);
        d.bankTransactions = replayingOf(finance.transactions);
        d.invoiceItems = replayingOf(finance.items);
        d.waitlistEntries = replayingOf(demoWaitlist());
    }
    // The view model gets a plain pointer, so the service is static and outlives it. All the
    // sample view models share this one.
    static HolidayServiceImpl holidays;
    d.holidays = &holidays;
    const bool financeRight = kind != u"noFinance";
    // Grants every right except, for "noFinance", the finance statistics. The flag is captured by
    // value because the view model calls this after the function has returned.
    d.can = [financeRight](OfficePermission p) { return p != OfficePermission::financeStatistics || financeRight; };
    d.messagingEnabled = replayingOf(kind != u"noMessaging");
    if (withRecords) {
        std::vector<Patient> patients;
        std::set<qint64> seen;
        // The set keeps the first record for each id, which makes 56 patients: the fifty and the
        // six new ones. Patient 104 of the finance treatments is one of them already.
        for (const AppointmentWithDetails& a : demoAppointments())
            if (a.patient.id && seen.insert(*a.patient.id).second) patients.push_back(a.patient);
        d.patients = replayingOf(std::move(patients));
    }
    // The chart function answers the sample questions as a language model might.
    d.callFunction = [](QString, Json body) -> QCoro::Task<Json> {
        const QString question = QString::fromStdString(body.value("prompt", std::string()));
        if (question.contains(u"lange")) {  // an answer that does not come while the picture is taken
            Stream<int> never;
            co_await never.first();
        }
        if (question.contains(u"Wetter"))
            co_return Json{{"unsupported", true}, {"reason", "Zum Wetter hat die Praxis keine Daten."}};
        if (question.contains(u"Alter"))
            co_return Json{{"spec", {{"source", "patients"}, {"dimension", "age"}, {"chartType", "pie"}, {"title", "Patienten nach Alter"},
                                     {"ageThresholds", {18, 30, 50, 65}}}}};
        if (question.contains(u"Wochentag"))
            co_return Json{{"spec", {{"source", "appointments"}, {"dimension", "weekday"}, {"chartType", "bar"},
                                     {"title", "Termine je Wochentag"}, {"statusFilter", {"completed"}}}}};
        if (question.contains(u"Umsatz"))
            co_return Json{{"spec", {{"source", "invoices"}, {"dimension", "month"}, {"measure", "sumEuro"}, {"chartType", "bar"},
                                     {"title", "Rechnungsbeträge je Monat"}}}};
        // Any other question gets a spec without chart type and title, so the view model is also
        // fed an incomplete answer.
        co_return Json{{"spec", {{"source", "patients"}, {"dimension", "therapist"}}}};
    };
    auto* vm = new StatisticsViewModel(std::move(d), parent);
    sampleOfficeStreams().insert(vm, officeStream);
    // The object is already being taken apart when this runs, so vm may be used as a key but not
    // called. Without the removal a later object at the same address could be taken for this one.
    QObject::connect(vm, &QObject::destroyed, [vm] { sampleOfficeStreams().remove(vm); });
    return vm;
}

void moveSamplePractice(QObject* viewModel, const QString& zip) {
    // An object that did not come from sampleStatisticsViewModel(), or null, is not in the table
    // and the call does nothing.
    const auto it = sampleOfficeStreams().find(viewModel);
    if (it == sampleOfficeStreams().end()) return;
    Office office;
    office.id = 1, office.name = demo::kPracticeName.toString(), office.zip = zip;
    it->add(std::optional<Office>(office));
}

QObject* sampleSelectionEmail(const QString& kind, QObject* parent) {
    SelectionEmailViewModel::Dependencies d;
    d.getOffice = []() -> QCoro::Task<std::optional<Office>> {
        Office o;
        o.id = 1, o.name = demo::kPracticeName.toString();
        o.emailFooterHtml = u"<p>{{praxis_name}} · Kaiser-Joseph-Straße 12 · 79098 Freiburg<br>Telefon 0761 123456</p>"_qs;
        co_return o;
    };
    // The result follows the order of demoAppointments(), not that of ids. Repeated ids give one
    // patient and unknown ones are left out.
    d.patientsByIds = [](std::vector<qint64> ids) -> QCoro::Task<std::vector<Patient>> {
        std::vector<Patient> out;
        std::set<qint64> wanted(ids.begin(), ids.end());
        std::set<qint64> seen;
        for (const AppointmentWithDetails& a : demoAppointments())
            if (a.patient.id && wanted.count(*a.patient.id) && seen.insert(*a.patient.id).second) out.push_back(a.patient);
        co_return out;
    };
    // A fixed answer, whatever was asked: nothing is sent. 21 sent and 2 skipped make up the 23
    // recipients chosen below.
    d.call = [](QString, Json) -> QCoro::Task<Json> { co_return Json{{"sent", 21}, {"skipped", 2}, {"skipped_unsubscribed", 2}}; };
    std::vector<qint64> ids;
    std::set<qint64> seen;
    // Takes the first 23 different patients with an address, which are 100 to 133 without every
    // third one. The insert into seen comes after the address check, so a patient without one is
    // not recorded.
    for (const AppointmentWithDetails& a : demoAppointments())
        if (a.patient.id && a.patient.email && seen.insert(*a.patient.id).second && ids.size() < 23) ids.push_back(*a.patient.id);
    auto* vm = new SelectionEmailViewModel(SelectionEmailRouteArgs{.recipientPatientIds = ids,
                                                                   .recipientCount = qint64(ids.size()),
                                                                   .ageGroupText = u"35 bis 45"_qs,
                                                                   .genderText = u"Weiblich"_qs,
                                                                   .timeRangeText = u"Letzte 3 Monate"_qs},
                                           std::move(d), parent);
    // Any other kind, such as "empty", skips both branches and leaves the page as it opens.
    if (kind == u"plain") {
        vm->subjectController()->setText(u"Neu bei {{praxis_name}}: Rückenfit-Kurs"_qs);
        vm->bodyController()->setText(u"{{anrede_lieb}} {{patient_vorname}},\n\nab Mai bieten wir dienstags um 18 Uhr einen "
                                      u"Rückenfit-Kurs an. Die Plätze sind begrenzt – melde dich gern direkt bei uns.\n\nHerzliche Grüße\n"
                                      u"dein Team von {{praxis_name}}"_qs);
    } else if (kind == u"html") {
        // The format is switched before the body is filled; the subject is left as it is in this
        // kind.
        vm->setFormat(true);
        vm->bodyController()->setText(u"<p>{{anrede_lieb}} {{patient_vorname}},</p><p>unsere <b>neuen Öffnungszeiten</b> ab Juni:</p>"
                                      u"<ul><li>Mo–Do 7:30–19:00 Uhr</li><li>Fr 7:30–15:00 Uhr</li></ul><p>Bis bald!</p>"_qs);
    }
    return vm;
}

}  // namespace halvex::samples
