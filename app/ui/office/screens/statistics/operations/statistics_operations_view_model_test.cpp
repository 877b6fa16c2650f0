// The operations tab through the view model over the encrypted cache with a fixed clock: the tab's own
// time range, the cards and pies as the sections show them, and each figure computed once per change.
#include "ui/office/screens/statistics/statistics_test_harness.h"

namespace halvex {
namespace {

QStringList legendTexts(const QVariantMap& pie) {
    QStringList out;
    for (const QVariant& row : pie.value(u"legend"_qs).toList()) out << row.toMap().value(u"text"_qs).toString();
    return out;
}

TEST(StatisticsOperationsViewModelTest, TabFiguresOverTheCacheFollowTheirOwnTimeRange) {
    Practice f;
    f.addPatients({{1, "Anna", "Müller"}, {2, "Lukas", "Becker"}, {3, "Mia", "Schulz"}});
    f.addAppointment(1, at(kToday.addMonths(-14)), "completed");  // outside the last 12 months
    f.addAppointment(1, at(kToday.addDays(-40)), "didNotShowUp");
    f.addAppointment(2, at(kToday.addDays(-10)), "completed", [](Appointment& a) { a.prescriptionId = 50; });
    f.addAppointment(2, at(kToday.addDays(-3)), "canceledByPatient");
    f.addAppointment(3, at(kToday.addDays(2)), "planned");
    Prescription p;
    p.id = 50, p.officeId = 1, p.patientId = 2, p.numberOfAppointments = 2, p.createdAt = at(kToday.addDays(-20));
    p.billingClosedAt = at(kToday.addDays(-1));
    Prescription none = p;
    none.id = 51, none.billingClosedAt = at(kToday.addDays(-2));
    await(f.db->prescriptionDao().insertAll({p, none}));
    WaitlistEntry w;
    w.id = 1, w.officeId = 1, w.patientId = 3, w.urgency = u"high"_qs, w.durationDays = 30, w.createdAt = at(kToday.addDays(-6), 9);
    await(f.db->waitlistEntryDao().insertAll({w}));

    auto vm = f.open();
    ASSERT_TRUE(spinUntil([&] { return vm->prescriptions().size() == 2 && vm->waitlistEntries().size() == 1 &&
                                       vm->appointmentsIncludingCanceled().size() == 5; }));
    EXPECT_EQ(vm->operationsTimeRange(), StatisticsTimeRange::last12Months);
    QStringList values, captions;
    for (const QVariant& card : vm->operationsKpis()) {
        values << card.toMap().value(u"value"_qs).toString();
        captions << card.toMap().value(u"caption"_qs).toString();
    }
    EXPECT_EQ(values, (QStringList{u"1"_qs, u"6 Tage"_qs, u"1"_qs, u"50 %"_qs}));  // patient 3 starts in two days
    EXPECT_EQ(captions, (QStringList{u"davon 1 dringend"_qs, u"seit Eintragung"_qs, u"letzte 30 Tage"_qs,
                                     u"Ø über 1 Rezepte mit Terminen"_qs}));
    EXPECT_EQ(legendTexts(vm->appointmentStatusPie()),
              (QStringList{u"Stattgefunden: 1 (33%)"_qs, u"Nicht erschienen: 1 (33%)"_qs, u"Abgesagt durch Patient: 1 (33%)"_qs}));
    EXPECT_EQ(vm->prescriptionPie().value(u"withoutLine"_qs).toString(), u"Ohne Termin: 1 (nicht eingerechnet)"_qs);
    EXPECT_EQ(legendTexts(vm->prescriptionPie()), QStringList{u"Teilweise ausgeschöpft: 1 (100%)"_qs});

    // Each figure once, however often the sections read it; the new-patient figures share the first map.
    vm->operationsKpis(), vm->appointmentStatusPie(), vm->newPatientsChart(), vm->newPatientsChart(), vm->peakHours();
    for (const char* key : {"appointmentStatusCounts", "prescriptionUtilization", "waitlistStatistics", "newPatientsLast30Days",
                            "newPatientsPerMonth", "_firstAppointmentByPatientId", "peakHoursData"})
        EXPECT_EQ(vm->computations(QString::fromUtf8(key)), 1) << key;

    // The tab's range narrows the outcomes and the peak hours; the new patients and the waitlist stay.
    vm->selectOperationsTimeRangeIndex(1);  // the last 30 days
    EXPECT_EQ(vm->operationsTimeRange(), StatisticsTimeRange::last30Days);
    EXPECT_EQ(legendTexts(vm->appointmentStatusPie()), (QStringList{u"Stattgefunden: 1 (50%)"_qs, u"Abgesagt durch Patient: 1 (50%)"_qs}));
    EXPECT_EQ(vm->computations(u"appointmentStatusCounts"_qs), 2);
    EXPECT_EQ(vm->newPatientsLast30Days(), 1);
    vm->selectOperationsTimeRangeIndex(0);  // all
    EXPECT_EQ(legendTexts(vm->appointmentStatusPie()).first(), u"Stattgefunden: 2 (50%)"_qs);
    const QVariantMap peak = vm->peakHours();
    EXPECT_FALSE(peak.value(u"empty"_qs).toBool());
    // Ten days ago was a Sunday.
    EXPECT_EQ(peak.value(u"dayLabels"_qs).toStringList(),
              (QStringList{u"Mo"_qs, u"Di"_qs, u"Mi"_qs, u"Do"_qs, u"Fr"_qs, u"Sa"_qs, u"So"_qs}));
    // The filter bar's own range does not apply here.
    vm->selectTimeRangeIndex(1);
    EXPECT_EQ(legendTexts(vm->appointmentStatusPie()).first(), u"Stattgefunden: 2 (50%)"_qs);
}

TEST(StatisticsOperationsViewModelTest, EmptyPracticeShowsEmptySections) {
    Practice f;
    auto vm = f.open();
    EXPECT_TRUE(vm->appointmentStatusPie().value(u"empty"_qs).toBool());
    EXPECT_TRUE(vm->prescriptionPie().value(u"empty"_qs).toBool());
    EXPECT_TRUE(vm->newPatientsChart().value(u"empty"_qs).toBool());
    EXPECT_TRUE(vm->peakHours().value(u"empty"_qs).toBool());
    QStringList values;
    for (const QVariant& card : vm->operationsKpis()) values << card.toMap().value(u"value"_qs).toString();
    EXPECT_EQ(values, (QStringList{u"0"_qs, u"—"_qs, u"0"_qs, u"—"_qs}));
    EXPECT_EQ(vm->operationsKpis()[3].toMap().value(u"caption"_qs).toString(), u"Ø über 0 beendete Rezepte"_qs);
}

}  // namespace
}  // namespace halvex
