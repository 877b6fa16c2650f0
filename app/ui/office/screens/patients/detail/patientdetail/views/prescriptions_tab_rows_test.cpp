// The patient's prescription table: cells, pills and their tooltips, the sort, the tab badge and the
// prescription label of a report.
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp at(int y, int m, int d, int hour = 0) { return Timestamp::localFromParts(QDate(y, m, d), QTime(hour, 0)); }
// The moment at which the tests freeze the clock. Appointments from 16 March on lie in the future
// and those up to 14 March in the past, which decides between statuses such as current and
// billable.
const Timestamp kNow = at(2026, 3, 15, 12);

Appointment appointment(Timestamp start, const char16_t* status = u"planned") {
    Appointment a;
    a.start = start;
    // Half an hour in microseconds: 30 times 60,000,000.
    a.end = Timestamp::fromMicros(start.micros() + 30 * 60'000'000LL, false);
    a.status = QString::fromUtf16(status);
    return a;
}

// A complete private prescription (no statutory items, nothing missing) of the given date.
PrescriptionWithDetails complete(qint64 id, std::optional<Timestamp> date, std::optional<qint64> count = 10) {
    PrescriptionWithDetails p;
    Prescription& r = p.prescription;
    // The default of 10 prescribed appointments leaves open slots unless a test plans that many or
    // passes another count.
    r.id = id, r.date = date, r.createdAt = at(2026, 1, 1), r.numberOfAppointments = count;
    r.therapyType = u"physiotherapie"_qs, r.formType = u"private"_qs, r.insuredType = u"private"_qs;
    r.scanImagePath = u"scan.jpg"_qs, r.insuranceCompany = u"Allianz"_qs, r.diagnosis = u"Lumbalgie"_qs;
    r.firstName = u"Lena"_qs, r.lastName = u"Wagner"_qs, r.birthDate = at(1985, 4, 2);
    r.patientStreet = u"Hauptstraße"_qs, r.patientHouseNumber = u"3"_qs, r.patientZipCode = u"79098"_qs,
    r.patientCity = u"Freiburg"_qs;
    r.doctor = u"Dr. Huber"_qs, r.officePhone = u"0761 1234"_qs, r.officeStreet = u"Bertoldstraße"_qs,
    r.officeHouseNumber = u"9"_qs, r.officeZipCode = u"79098"_qs, r.officeCity = u"Freiburg"_qs;
    return p;
}

// Dated two weeks before the frozen clock. The paid status is what makes the prescription settled,
// however few of its appointments are planned.
Invoice paid(qint64 prescriptionId) {
    Invoice i;
    i.prescriptionId = prescriptionId, i.status = u"paid"_qs, i.type = u"invoice"_qs, i.createdAt = at(2026, 3, 1);
    return i;
}

QStringList pillLabels(const PatientPrescriptionRow& r) {
    QStringList out;
    for (const auto& p : r.pills) out << p.label;
    return out;
}

// Four prescriptions in one list cover a current one, a settled one, one with gaps and an orphan,
// so their statuses are resolved side by side as they would be for a real patient.
TEST(PrescriptionsTabTest, CellsPillsAndTooltipsOfEachKindOfPrescription) {
    ScopedFixedClock clock(kNow);
    auto current = complete(1, at(2026, 3, 1));
    // Six planned appointments from 16 to 21 March, then a cancelled and a missed one. The missed
    // one still uses up a slot, which gives 6 + 1 = 7.
    for (int i = 0; i < 6; ++i) current.appointments.push_back(appointment(at(2026, 3, 16 + i, 9)));
    current.appointments.push_back(appointment(at(2026, 3, 10, 9), u"canceledByPatient"));
    current.appointments.push_back(appointment(at(2026, 3, 11, 9), u"missed"));
    Treatment kg, mt, none;
    // The empty short name sits between the two real ones to show that it leaves no doubled comma
    // in the cell.
    kg.shortName = u"KG"_qs, mt.shortName = u"MT"_qs, none.shortName = u""_qs;
    current.treatments = {kg, none, mt};
    auto settled = complete(2, at(2025, 11, 3));
    settled.prescription.diagnosis.reset();  // missing, but settled: no pill
    auto incomplete = complete(3, std::nullopt, std::nullopt);
    // A different therapy type from the first prescription, so both can be current at the same
    // time.
    incomplete.prescription.therapyType = u"sporttherapie"_qs;
    // Blank text instead of an unset value, in addition to the missing date and count.
    incomplete.prescription.doctor = u"   "_qs;
    PrescriptionWithDetails orphan;
    orphan.prescription.id = 4, orphan.prescription.type = u"orphan"_qs, orphan.prescription.createdAt = at(2026, 1, 1);
    // Four planned appointments and no prescribed number, hence the bare "4" expected below.
    for (int i = 0; i < 4; ++i) orphan.appointments.push_back(appointment(at(2026, 3, 20 + i, 9)));
    const std::vector<PrescriptionWithDetails> list{current, settled, incomplete, orphan};
    const std::vector<Invoice> invoices{paid(2)};
    const PatientPrescriptionInput in{list, invoices, true};

    // The empty key selects the date order. Settled is from November 2025 and current from March
    // 2026, so input positions 0 to 3 come out as 1, 0, 2, 3.
    const auto rows = patientPrescriptionRows(in, QString(), true);
    ASSERT_EQ(rows.size(), 4u);
    // Oldest first, undated ones last (the orphan and the undated one keep their order).
    EXPECT_EQ(rows[0].index, 1u);
    const auto& c = rows[1];
    EXPECT_EQ(c.date, u"01.03.2026"_qs);
    EXPECT_EQ(c.type, u"Physiotherapie"_qs);
    EXPECT_EQ(c.treatments, u"KG, MT"_qs);
    EXPECT_EQ(c.appointments, u"7 von 10"_qs);  // the missed one counts, the cancelled one does not
    ASSERT_EQ(c.pills.size(), 1u);
    EXPECT_EQ(c.pills[0], (PrescriptionPill{u"Aktiv"_qs, 0xFF318843,
                                            u"Das aktuelle Rezept des Patienten für diesen Rezepttyp — neue Termine werden diesem Rezept zugeordnet."_qs}));
    EXPECT_EQ(pillLabels(rows[0]), QStringList{u"Abgerechnet"_qs});
    EXPECT_EQ(rows[0].pills[0].color, 0xFF318843u);

    const auto& u = rows[2];
    EXPECT_EQ(u.date, u"Rezept ohne Datum"_qs);
    EXPECT_EQ(u.type, u"Sporttherapie"_qs);
    EXPECT_EQ(u.appointments, u"0"_qs);  // no prescribed number: the count alone
    EXPECT_EQ(pillLabels(u), (QStringList{u"Aktiv"_qs, u"Unvollständig"_qs}));
    // No prescribed number means no open slots, so the tooltip omits the sentence about new
    // appointments.
    EXPECT_EQ(u.pills[0].tooltip, u"Das aktuelle Rezept des Patienten für diesen Rezepttyp."_qs);
    EXPECT_EQ(u.pills[1].color, 0xFFC34A36u);

    const auto& o = rows[3];
    EXPECT_EQ(o.date, u"Ohne Rezept"_qs);
    EXPECT_EQ(o.type, QString());
    EXPECT_EQ(o.appointments, u"4"_qs);
    // The whole pill list is compared, which also proves that the orphan gets neither a status
    // pill nor the red one.
    EXPECT_EQ(o.pills, (std::vector<PrescriptionPill>{{u"Ohne Rezept"_qs, 0xFF008EA8, u"Termine ohne hinterlegtes Rezept."_qs}}));

    // The badge counts exactly the rows with the "Unvollständig" pill.
    EXPECT_EQ(incompletePrescriptionCount(in), 1);
    auto deleted = incomplete;
    // The gaps are unchanged; the deleted flag alone takes it out of the count. The other entry is
    // complete and adds nothing.
    deleted.prescription.deleted = true;
    const std::vector<PrescriptionWithDetails> withDeleted{current, deleted};
    EXPECT_EQ(incompletePrescriptionCount({withDeleted, invoices, true}), 0);
    auto closed = incomplete;
    // Closing the billing by hand also removes the prescription from the count, with the same gaps
    // and no invoice at all.
    closed.prescription.billingClosedAt = at(2026, 3, 1);
    const std::vector<PrescriptionWithDetails> withClosed{closed};
    EXPECT_EQ(incompletePrescriptionCount({withClosed, {}, true}), 0);
}

// Counterpart to the orphan in the test above: here a paid invoice makes it settled, and the
// status pill follows the orphan pill.
TEST(PrescriptionsTabTest, AnOrphanShowsItsStatusOnlyOnceItIsBillableOrInvoiced) {
    ScopedFixedClock clock(kNow);
    PrescriptionWithDetails orphan;
    orphan.prescription.id = 4, orphan.prescription.type = u"orphan"_qs;
    const std::vector<PrescriptionWithDetails> list{orphan};
    const std::vector<Invoice> invoices{paid(4)};
    const auto rows = patientPrescriptionRows({list, invoices, true}, QString(), true);
    EXPECT_EQ(pillLabels(rows[0]), (QStringList{u"Ohne Rezept"_qs, u"Abgerechnet"_qs}));
}

// Five prescriptions whose dates, doctors, planned counts and statuses each give a different
// order, so a key that is mixed up with another would show.
TEST(PrescriptionsTabTest, SortByEachKeyAndDirection) {
    ScopedFixedClock clock(kNow);
    auto a = complete(1, at(2026, 2, 1));  // current ("Aktiv")
    a.prescription.doctor = u"Dr. Berg"_qs;
    for (int i = 0; i < 3; ++i) a.appointments.push_back(appointment(at(2026, 3, 16 + i, 9)));
    auto b = complete(2, at(2025, 6, 1));  // paid ("Abgerechnet")
    b.prescription.doctor = u"Dr. Adler"_qs;
    // One appointment of ten is planned, yet the invoice makes this one settled.
    b.appointments.push_back(appointment(at(2025, 6, 2, 9)));
    // One prescribed appointment, held on 2 March, fills the prescription and lies in the past,
    // which makes it billable. It has no date, so it also tests the end of the date order.
    auto c = complete(3, std::nullopt, 1);  // billable ("Abrechenbar")
    c.prescription.doctor.reset();
    c.prescription.therapyType = u"sporttherapie"_qs;
    for (int i = 0; i < 1; ++i) c.appointments.push_back(appointment(at(2026, 3, 2 + i, 9)));
    // Dated a month after the next prescription of the same type, which still has 8 of its 10
    // slots open. That one is current and this one has to wait.
    auto d = complete(4, at(2026, 1, 1));
    d.prescription.therapyType = u"sporttherapie"_qs;  // future: an older sport prescription is open
    d.prescription.doctor = u"Dr. Zeller"_qs;
    for (int i = 0; i < 5; ++i) d.appointments.push_back(appointment(at(2026, 3, 20 + i, 9)));
    auto e = complete(5, at(2025, 12, 1));
    e.prescription.therapyType = u"sporttherapie"_qs;
    e.prescription.doctor = u"Dr. Weber"_qs;
    for (int i = 0; i < 2; ++i) e.appointments.push_back(appointment(at(2026, 3, 25 + i, 9)));
    const std::vector<PrescriptionWithDetails> list{a, b, c, d, e};
    const std::vector<Invoice> invoices{paid(2)};
    const PatientPrescriptionInput in{list, invoices, true};
    // Translates the sorted rows back to prescription ids through their index, so a wrong index
    // fails here as well as a wrong order.
    const auto ids = [&](const QString& key, bool ascending) {
        std::vector<qint64> out;
        for (const auto& r : patientPrescriptionRows(in, key, ascending)) out.push_back(*list[r.index].prescription.id);
        return out;
    };
    // June 2025, December 2025, January 2026, February 2026, then the undated one.
    EXPECT_EQ(ids(QString(), true), (std::vector<qint64>{2, 5, 4, 1, 3}));
    // The exact mirror of the ascending order, with the undated prescription now in front.
    EXPECT_EQ(ids(u"date"_qs, false), (std::vector<qint64>{3, 1, 4, 5, 2}));
    // The missing doctor counts as empty text, followed by Adler, Berg, Weber and Zeller.
    EXPECT_EQ(ids(u"doctor"_qs, true), (std::vector<qint64>{3, 2, 1, 5, 4}));
    // The planned counts are 1, 1, 2, 3 and 5. Prescriptions 2 and 3 tie and keep their input
    // order because the sort is stable.
    EXPECT_EQ(ids(u"appointments"_qs, true), (std::vector<qint64>{2, 3, 5, 1, 4}));
    // By the German labels: "Abgerechnet" < "Abrechenbar" < "Aktiv" < "Zukünftig".
    const auto byStatus = patientPrescriptionRows(in, u"status"_qs, true);
    QStringList labels;
    for (const auto& r : byStatus) labels << r.pills.front().label;
    // The two equal labels belong to prescriptions 1 and 5, which are current for different
    // therapy types.
    EXPECT_EQ(labels, (QStringList{u"Abgerechnet"_qs, u"Abrechenbar"_qs, u"Aktiv"_qs, u"Aktiv"_qs, u"Zukünftig"_qs}));
}

TEST(PrescriptionsTabTest, TypeColumnAndReportLabels) {
    Therapist physio, sport;
    physio.roles = u"physiotherapist"_qs;
    sport.roles = u"sport_therapist"_qs;
    const std::vector<Therapist> onlyPhysio{physio}, both{physio, sport};
    EXPECT_FALSE(showsPrescriptionTypeColumn(onlyPhysio));
    EXPECT_TRUE(showsPrescriptionTypeColumn(both));

    auto dated = complete(1, at(2026, 3, 2));
    auto undated = complete(2, std::nullopt);
    undated.prescription.therapyType = u"sporttherapie"_qs;
    PrescriptionWithDetails orphan;
    orphan.prescription.id = 3, orphan.prescription.type = u"orphan"_qs;
    const std::vector<PrescriptionWithDetails> list{dated, undated, orphan};
    // Looks up the label for an appointment that has nothing but the given prescription id.
    const auto label = [&](std::optional<qint64> prescriptionId) {
        AppointmentWithDetails a;
        a.appointment.prescriptionId = prescriptionId;
        return reportContextLabel(list, a);
    };
    EXPECT_EQ(label(1), u"Physiotherapie · Rezept vom 02.03.2026"_qs);
    // Without a date the label is the therapy type alone, with no separator left over.
    EXPECT_EQ(label(2), u"Sporttherapie"_qs);
    EXPECT_EQ(label(3), u"Ohne Rezept"_qs);
    // An id that is not in the list gives no label, just like an appointment without a
    // prescription.
    EXPECT_EQ(label(9), std::nullopt);
    EXPECT_EQ(label(std::nullopt), std::nullopt);
    // Guards the name table against a shifted enum order, at a value from its middle.
    EXPECT_EQ(prescriptionStatusDebugText(PrescriptionStatus::awaitingPayment), u"PrescriptionStatus.awaitingPayment"_qs);
}

}  // namespace
}  // namespace halvex
