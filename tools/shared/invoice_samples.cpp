/*
 * Builds view models and a practice record from invented invoice data, without a database or
 * services. Small factories turn a few numbers into invoices, receipts, prescriptions and
 * patients, the list functions choose a set by kind, and the public functions wrap each set in a
 * one-value stream and hand it to InvoiceViewModel. The records belong together through fixed ids:
 * patients are 101 to 110, and receipts name their invoice by id. All dates count back from today,
 * so the age of a record stays the same whenever the samples run.
 */
#include "invoice_samples.h"

#include "core/clock.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/office/screens/invoice/views/office_record_ref.h"

#include <QTime>

namespace halvex::samples {

namespace {

// The value is added before a view model exists to listen, so the stream has to replay it to
// whoever comes later. Nothing is added afterwards, so each feed stays at this one state.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// Goes through Clock and local time, so a day offset means a calendar day of the practice.
QDate today() { return Clock::now().toLocal().date(); }

// The id also decides the patient and the age: id 1 gives patient 101 and a creation date 21 days
// back at 9:00. Amounts are whole cents.
Invoice invoice(qint64 id, qint64 cents, const char* number, const char* status = "issued") {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 100 + id, i.totalCents = cents, i.status = QString::fromUtf8(status);
    i.type = u"without_prescription"_qs, i.payerType = u"self_pay"_qs, i.currency = u"EUR"_qs;
    i.publicInvoiceNumber = QString::fromUtf8(number);
    i.createdAt = Timestamp::localFromParts(today().addDays(-int(20 + id)), QTime(9, 0));
    return i;
}

// Takes euros as a double, while invoices count cents: 120 here pays an invoice of 12000. Without
// an invoiceId the receipt stays unassigned, whatever its status says.
BankTransaction receipt(qint64 id, double euros, const char* status, const char* name, const char* purpose,
                        const char* iban, int daysAgo, std::optional<qint64> invoiceId = std::nullopt) {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.externalId = u"tx-"_qs + QString::number(id), t.amount = euros, t.currency = u"EUR"_qs;
    t.matchingStatus = QString::fromUtf8(status), t.matchedInvoiceId = invoiceId;
    // Tests the first character, so the pointer must not be null; an empty text leaves the field
    // unset instead of setting an empty string. The IBAN below works the same way.
    if (*name) t.counterpartyName = QString::fromUtf8(name);
    t.purpose = QString::fromUtf8(purpose);
    if (*iban) t.counterpartyIban = QString::fromUtf8(iban);
    // Booking, value, creation and update share one local midnight, so receipts with the same
    // daysAgo cannot be told apart by time.
    t.bookingDate = t.valueDate = Timestamp::localMidnight(today().addDays(-daysAgo));
    t.createdAt = t.updatedAt = t.bookingDate;
    return t;
}

// The receipts refer to these four ids, so amounts and ids must change together with them.
std::vector<Invoice> invoices() {
    return {invoice(1, 12000, "R2605-41", "paid"), invoice(2, 10000, "R2605-42"), invoice(3, 8000, "R2605-43"),
            invoice(4, 4500, "R2605-44", "paid")};
}

// Only "empty" and "many" leave early; any other kind, known or not, gets the eight base receipts.
std::vector<BankTransaction> receipts(const QString& kind) {
    if (kind == u"empty") return {};
    if (kind == u"many") {
        std::vector<BankTransaction> out;
        // Amounts repeat every 17 receipts between 20 and 108 euros, for instance 25.50 for i = 1.
        // Every third one has the second name, and receipt i was booked i days ago, so the list
        // runs from newest to oldest.
        for (qint64 i = 1; i <= 60; ++i)
            out.push_back(receipt(i, 20 + double(i % 17) * 5.5, "unmatched", i % 3 ? "Lena Wagner" : "Jürgen Weiß",
                                  "Überweisung Behandlung", "DE89370400440532013000", int(i)));
        return out;
    }
    // Against invoices(): receipt 1 pays invoice 1 in full, receipt 2 brings 60 of 100 euros, and
    // receipts 3 and 4 bring 90 for an invoice of 80. Receipt 8 takes back the 45 euros of invoice
    // 4, which is still marked paid.
    std::vector<BankTransaction> out = {
        receipt(1, 120, "matched", "Anna Schäfer", "RE R2605-41 Physiotherapie", "DE02120300000000202051", 1, 1),
        receipt(2, 60, "amount_mismatch", "Jürgen Weiß", "Teilbetrag Rechnung R2605-42", "DE89370400440532013000", 2, 2),
        receipt(3, 50, "amount_mismatch", "Mehmet Yılmaz", "R2605-43", "DE75512108001245126199", 3, 3),
        receipt(4, 40, "amount_mismatch", "Mehmet Yılmaz", "R2605-43 Rest", "DE75512108001245126199", 3, 3),
        receipt(5, 35.5, "unmatched", "Karl-Heinz Müller-Lüdenscheidt", "Behandlung März und April, Kundennummer 4711",
                "AT611904300234573201", 4),
        receipt(6, 250, "other_output", "Krankenkasse Nord", "Erstattung Fortbildung", "DE12500105170648489890", 5),
        receipt(7, 24.9, "", "", "", "", 6),
        receipt(8, -45, "unmatched", "Lena Wagner", "RUECKLASTSCHRIFT R2605-44", "DE02120300000000202051", 2, 4),
    };
    // Added to the base set, which already has one negative receipt. The first new one cancels the
    // 60 euros of receipt 2 a day after it came in; the second has no invoice id, so only its
    // purpose and name hint at where it belongs.
    if (kind == u"chargebacks") {
        out.push_back(receipt(9, -60, "", "Jürgen Weiß", "Rückbuchung R2605-42", "DE89370400440532013000", 1, 2));
        out.push_back(receipt(10, -35.5, "amount_mismatch", "Anna Schäfer", "Retoure Lastschrift", "DE02120300000000202051", 1));
    }
    return out;
}


// The position sets the patient id: row 0 is 101, row 9 is 110. The `% 10` in patients(),
// billable() and screenInvoice() depends on there being exactly ten rows.
const char* const kPatientNames[][2] = {
    {"Anna", "Schäfer"}, {"Jürgen", "Weiß"}, {"Mehmet", "Yılmaz"}, {"Lena", "Wagner"}, {"Karl-Heinz", "Müller-Lüdenscheidt"},
    {"Sophie", "Becker"}, {"Emre", "Demir"}, {"Greta", "Hoffmann"}, {"Paul", "Neumann"}, {"Ida", "Krüger"}};

// Beyond ten the names repeat while the ids go on, so patient 111 would have the name of 101.
std::vector<Patient> patients(int count) {
    std::vector<Patient> out;
    for (int i = 0; i < count; ++i) {
        Patient p;
        p.id = 101 + i;
        p.firstName = QString::fromUtf8(kPatientNames[i % 10][0]);
        p.lastName = QString::fromUtf8(kPatientNames[i % 10][1]);
        out.push_back(std::move(p));
    }
    return out;
}

// A prescription of patient 101 + `index` % 10 with `done` finished appointments, the last `daysAgo` back.
PrescriptionWithDetails billable(qint64 id, int index, int prescribed, int done, int daysAgo, bool manual = false,
                                 bool orphan = false) {
    // Filled through the reference `r`, so the prescription and its appointments stay in one
    // object.
    PrescriptionWithDetails p;
    Prescription& r = p.prescription;
    r.id = id, r.officeId = 1, r.patientId = 101 + index % 10, r.insuredType = u"private"_qs;
    // Zero leaves the number unset, which differs from a prescription for no appointments.
    if (prescribed > 0) r.numberOfAppointments = prescribed;
    r.manuallyBillable = manual;
    if (orphan) r.type = u"orphan"_qs;
    // The date lies 12 days before the first appointment. With 10 done and the last 2 days ago,
    // the appointments start 65 days back and the prescription is 77 days old.
    r.date = Timestamp::localMidnight(today().addDays(-daysAgo - 7 * done - 5));
    r.createdAt = *r.date;
    for (int a = 0; a < done; ++a) {
        Appointment t;
        // Gives each prescription its own block of a hundred ids, 500 to 507 for prescription 5
        // with eight appointments; more than 100 would run into the next block.
        t.id = id * 100 + a, t.patientId = *r.patientId, t.prescriptionId = id, t.officeId = 1, t.therapistId = 1;
        // One appointment a week, oldest first: the last index has offset 0 and falls exactly on
        // daysAgo.
        t.start = Timestamp::localFromParts(today().addDays(-daysAgo - 7 * (done - 1 - a)), QTime(10, 0));
        t.end = Timestamp::localFromParts(today().addDays(-daysAgo - 7 * (done - 1 - a)), QTime(10, 30));
        t.status = u"done"_qs;
        p.appointments.push_back(std::move(t));
    }
    return p;
}

// Reuses invoice() but replaces the patient, number and date it derives from the id, so here
// `index` picks the patient and `daysAgo` the age. Id 1 gets the number R261001.
Invoice screenInvoice(qint64 id, int index, qint64 cents, const char* status, int daysAgo) {
    Invoice i = invoice(id, cents, "", status);
    i.patientId = 101 + index % 10;
    i.publicInvoiceNumber = u"R26"_qs + QString::number(1000 + id);
    // emplace returns the new value, so issue and creation get the same time in one step.
    i.createdAt = i.issuedAt.emplace(Timestamp::localFromParts(today().addDays(-daysAgo), QTime(9, 0)));
    return i;
}

std::vector<Invoice> screenInvoices(const QString& kind) {
    std::vector<Invoice> out;
    if (kind == u"empty") return out;
    if (kind.startsWith(u"open")) {
        // The digits after "open" are the count: "open12" gives 12 invoices, and a missing or
        // unreadable number gives 0 and so an empty list.
        for (int n = 0, count = kind.mid(4).toInt(); n < count; ++n)
            out.push_back(screenInvoice(n + 1, n, 4500 + 250 * (n % 9), "issued", 2 + n % 30));
        return out;
    }
    if (kind == u"many") {
        // Paid invoices take ids 61 to 120 so they never clash with the issued ones, 1 to 60.
        for (int n = 0; n < 60; ++n) {
            out.push_back(screenInvoice(n + 1, n, 4500 + 250 * (n % 9), "issued", 2 + n % 30));
            out.push_back(screenInvoice(n + 61, n, 9000 + 250 * (n % 9), "paid", 20 + n % 30));
        }
        return out;
    }
    if (kind == u"exported") {
        // All three belong to patient 101 and were issued 40 to 42 days ago, before the export
        // date 30 days back.
        for (int n = 0; n < 3; ++n) {
            Invoice i = screenInvoice(n + 1, 0, 9000 + 500 * n, "paid", 40 + n);
            i.datevExportedAt = Timestamp::localMidnight(today().addDays(-30));
            out.push_back(std::move(i));
        }
        return out;
    }
    // Waiting: recent ones, one partly paid, a draft; closed: paid, exported, cancelled, storno, an old
    // unpaid one.
    out = {screenInvoice(1, 0, 12000, "issued", 3),  screenInvoice(2, 1, 8640, "issued", 12),
           screenInvoice(3, 2, 21600, "issued", 26), screenInvoice(4, 3, 4500, "issued", 45),
           screenInvoice(5, 4, 15750, "issued", 70), screenInvoice(6, 5, 9900, "paid", 20),
           screenInvoice(7, 6, 30240, "paid", 35),   screenInvoice(8, 7, 6300, "cancelled", 50),
           screenInvoice(9, 8, -6300, "paid", 48),   screenInvoice(10, 9, 11200, "issued", 400),
           screenInvoice(11, 0, 7400, "paid", 90)};
    // Addressed by position, so a row inserted above would shift both changes. Index 8 is invoice
    // 9, whose -6300 offsets the cancelled invoice 8; index 10 is invoice 11, exported 30 days
    // after it was issued.
    out[8].type = u"storno"_qs;
    out[10].datevExportedAt = Timestamp::localMidnight(today().addDays(-60));
    return out;
}

std::vector<PrescriptionWithDetails> screenPrescriptions(const QString& kind) {
    if (kind == u"many") {
        std::vector<PrescriptionWithDetails> out;
        for (int n = 0; n < 60; ++n) out.push_back(billable(n + 1, n, 6, 6, 2 + n % 30));
        return out;
    }
    // Works as a list of allowed kinds: "exported", "openN", "empty" and unknown kinds get no
    // prescriptions, although screenInvoices() falls back to its full set for unknown ones.
    if (kind != u"filled" && kind != u"noGkv" && kind != u"noSettings") return {};
    // Three are complete, with the last appointment 2, 5 and 31 days ago. The third has 3 of 10
    // done and is billable only through the manual flag; the fourth is an orphan without a
    // prescribed number.
    return {billable(1, 0, 10, 10, 2), billable(2, 1, 6, 6, 5), billable(3, 2, 10, 3, 9, true),
            billable(4, 3, 0, 2, 20, true, true), billable(5, 4, 8, 8, 31)};
}

}  // namespace

// `kind` changes the receipts alone. Feeds without data still deliver an empty list or an empty
// office, because a stream without a value would look like one still loading.
QObject* sampleInvoiceViewModel(const QString& kind, QObject* parent) {
    InvoiceViewModel::Dependencies d;
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{});
    d.appointments = holding(std::vector<AppointmentWithDetails>{});
    d.invoices = holding(invoices());
    d.patients = holding(std::vector<Patient>{});
    d.bankTransactions = holding(receipts(kind));
    d.sentEmails = holding(std::vector<SentEmail>{});
    d.office = holding(std::optional<Office>());
    d.seenState = holding(InvoiceSeenStateSnapshot{});
    d.permissions = holding(OfficePermissions::admin());
    return new InvoiceViewModel(std::move(d), parent);
}

QObject* sampleInvoiceScreenViewModel(const QString& kind, QObject* parent) {
    InvoiceViewModel::Dependencies d;
    d.prescriptions = holding(screenPrescriptions(kind));
    d.appointments = holding(std::vector<AppointmentWithDetails>{});
    d.invoices = holding(screenInvoices(kind));
    d.patients = holding(patients(10));
    // Any kind other than "empty", "openN" and "many" is mapped to "receipts", the base set, so
    // names such as "noGkv" never reach receipts().
    d.bankTransactions = holding(kind == u"empty" || kind.startsWith(u"open") ? std::vector<BankTransaction>{}
                                                                             : receipts(kind == u"many" ? kind : u"receipts"_qs));
    d.sentEmails = holding(std::vector<SentEmail>{});
    Office office;
    office.id = 1, office.name = u"Physiotherapie am Münsterplatz"_qs, office.gkvEnabled = kind != u"noGkv";
    d.office = holding(std::optional<Office>(std::move(office)));
    d.seenState = holding(InvoiceSeenStateSnapshot{});
    // The therapist's rights come from the role alone, as no permissions of their own are passed.
    d.permissions = holding(kind == u"noSettings" ? OfficePermissions::resolve(UserRole::therapist, std::nullopt)
                                                   : OfficePermissions::admin());
    return new InvoiceViewModel(std::move(d), parent);
}

QVariant sampleInvoiceOffice(const QString& kind, qint64 counter) {
    Office o;
    o.id = 1, o.name = u"Physiotherapie am Münsterplatz"_qs;
    // Unknown kinds count as fully set. With "defaults" these fields keep what a new Office has.
    if (kind != u"defaults") {
        o.paymentReminderAfterDays = 21, o.dunningAfterReminderDays = 10, o.invoiceDunningAfterDays = 30;
        o.dunningFeeCents = 500, o.autoSendPaymentReminders = true, o.autoSendDunning = false;
        o.invoiceNumberNext = 42;
    }
    if (kind != u"noBank") o.bankConnectionStatus = u"connected"_qs;
    // Must follow the block above, which sets 42: a counter of 7 wins over it, and 0 leaves 42 or,
    // for "defaults", the unset value.
    if (counter > 0) o.invoiceNumberNext = counter;
    // The record is shared as const, so copies of the QVariant point to the same unchangeable
    // office.
    return QVariant::fromValue(OfficeRecordRef{std::make_shared<const Office>(std::move(o))});
}

}  // namespace halvex::samples
