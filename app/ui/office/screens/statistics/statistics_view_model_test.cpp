// The statistics view model without QML, over the encrypted local cache holding a practice like the
// demo practice (Freiburg, two therapists, their patients with complaints, appointments, invoices):
// its subscriptions and lists, loading, the memo of figures, the tabs, the selection and the figures
// of the first tab. The clock is fixed.
#include "ui/office/screens/statistics/statistics_test_harness.h"

#include <limits>

namespace halvex {
namespace {

using namespace halvex::test;

// The id sits in the nested appointment, which is why idsOf below can't serve here. It is
// dereferenced without a check, so pass records that have been stored and carry one.
std::vector<qint64> appointmentIds(const std::vector<AppointmentWithDetails>& list) {
    std::vector<qint64> out;
    for (const auto& a : list) out.push_back(*a.appointment.id);
    return out;
}
template <typename T>
std::vector<qint64> idsOf(const std::vector<T>& list) {
    std::vector<qint64> out;
    for (const auto& r : list) out.push_back(*r.id);
    return out;
}

// Stores one record per rule, kept and dropped ones side by side, then compares what the view
// model holds. Of the seven appointments, the blocker, the deleted one and the one of patient 3
// must be missing from both appointment lists, while the two canceled ones are missing from the
// active list alone.
TEST(StatisticsViewModelTest, ListenersKeepTheirListsByTheirRules) {
    Practice f;
    // The trailing true on patient 3 takes that patient out of patients() and that patient's
    // appointment out of both appointment lists, although the appointment itself is an ordinary
    // completed one.
    f.addPatients({{1, "Anna", "Müller", u"weiblich"_qs}, {2, "Lukas", "Becker", u"male"_qs}, {3, "Alt", "Weg", {}, {}, {}, true}});
    const qint64 planned = f.addAppointment(1, at(kToday.addDays(1)), "planned");
    // A no-show stays in the active list: the slot was not canceled, unlike the next two.
    const qint64 noShow = f.addAppointment(1, at(kToday.addDays(-3)), "didNotShowUp");
    const qint64 canceled = f.addAppointment(2, at(kToday.addDays(-2)), "canceledByPatient");
    const qint64 late = f.addAppointment(2, at(kToday.addDays(-1)), "canceledLate");
    f.addAppointment(2, at(kToday.addDays(-4)), "completed", [](Appointment& a) { a.blocker = true, a.patientId = 0; });
    f.addAppointment(2, at(kToday.addDays(-5)), "completed", [](Appointment& a) { a.deleted = true; });
    f.addAppointment(3, at(kToday.addDays(-6)), "completed");
    Invoice kept, gone;
    kept.id = 1, kept.officeId = 1, kept.patientId = 1, kept.type = u"invoice"_qs, kept.status = u"issued"_qs;
    // The copy has to come first; the id and the deleted flag then override it, so the two
    // invoices differ in nothing else and the flag alone explains why id 2 is missing.
    gone = kept, gone.id = 2, gone.deleted = true;
    await(f.db->invoiceDao().insertAll({kept, gone}));
    WaitlistEntry w1, w2;
    w1.id = 1, w1.officeId = 1, w1.patientId = 1, w2 = w1, w2.id = 2, w2.deleted = true;
    await(f.db->waitlistEntryDao().insertAll({w1, w2}));

    auto vm = f.open();
    // The streams deliver independently of one another, so the wait names several results instead
    // of taking the first delivery as a sign that the others have arrived.
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 2 && vm->invoices().size() == 1 &&
                                       vm->waitlistEntries().size() == 1 && vm->officeZip().has_value(); }));
    // Twelve is one subscription for each record stream in Dependencies, from appointments to
    // waitlistEntries. The permission and messaging streams have Subscription members of their own
    // and are not in this count, so a new record stream changes the number here and in the loading
    // test.
    EXPECT_EQ(vm->subscriptionCount(), 12u);
    // Takes its argument by value so it can sort a copy; the order in which the cache delivers
    // rows is not part of the expectation.
    auto sorted = [](std::vector<qint64> v) { std::sort(v.begin(), v.end()); return v; };
    EXPECT_EQ(sorted(appointmentIds(vm->activeAppointments())), sorted({planned, noShow}));
    EXPECT_EQ(sorted(appointmentIds(vm->appointmentsIncludingCanceled())), sorted({planned, noShow, canceled, late}));
    EXPECT_EQ(idsOf(vm->invoices()), std::vector<qint64>{1});
    EXPECT_EQ(idsOf(vm->waitlistEntries()), std::vector<qint64>{1});
    EXPECT_EQ(sorted(idsOf(vm->patients())), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(sorted(idsOf(vm->activeTherapists())), (std::vector<qint64>{1, 2}));
    // Every delivered therapist has a rotation, the inactive one too; one without rotation weeks rotates
    // every week. The cache's stream leaves the deleted one out.
    ASSERT_EQ(vm->rotationByTherapistId().size(), 3u);
    // Therapist 1 alternates between two weekly plans counted from Monday, 5 January 2026. The
    // utilisation test below relies on the same anchor.
    EXPECT_EQ(vm->rotationByTherapistId().at(1).weeks, 2);
    EXPECT_EQ(vm->rotationByTherapistId().at(1).anchor, Timestamp::localMidnight(QDate(2026, 1, 5)));
    EXPECT_EQ(vm->rotationByTherapistId().at(3).weeks, 1);
    EXPECT_EQ(vm->officeZip(), demo::kPracticeZip.toString());
    EXPECT_EQ(vm->schedulingMode(), SchedulingMode::fixed);

    vm->dispose();
    EXPECT_EQ(vm->subscriptionCount(), 0u);
}

// Replaces the appointment stream with one the test feeds by hand, so the moment of the first
// delivery is under its control. The other streams still come from the practice.
TEST(StatisticsViewModelTest, LoadingEndsWithTheFirstAppointmentListEvenWhenEmpty) {
    Practice f;
    Stream<std::vector<AppointmentWithDetails>> feed;
    StatisticsViewModel::Dependencies d = f.deps();
    // The view model gets a copy of the stream, yet what is later added to feed reaches it: copies
    // share one source.
    d.appointments = feed;
    StatisticsViewModel vm(std::move(d));
    vm.attachContext(&f.screen);
    // Gives the other streams time to deliver. Loading must still be on afterwards, because their
    // lists don't end it.
    spinFor(50);
    EXPECT_TRUE(vm.state().isLoading);
    EXPECT_TRUE(vm.showsComplaintsLoading());
    // An empty list counts as a delivery. The checks follow without spinning the event loop, so
    // the listener has to run inside add().
    feed.add({});
    EXPECT_FALSE(vm.state().isLoading);
    EXPECT_FALSE(vm.showsComplaintsLoading());
    // An error on the appointments shows its toast, keeps the lists and the subscription.
    feed.addError(StreamError{u"kaputt"_qs});
    EXPECT_FALSE(vm.state().isLoading);
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Fehler beim Laden der Termine."_qs});
    EXPECT_EQ(vm.subscriptionCount(), 12u);
}

// Watches the counter that memo() raises when it really computes. Getters that build on one figure
// must share its cached value, so two full rounds of reads may raise each counter by one.
TEST(StatisticsViewModelTest, EachFigureIsComputedOncePerNotification) {
    Practice f;
    f.addPatients({{1, "Anna", "Müller", u"weiblich"_qs, QDate(1980, 3, 15), u"anna@example.org"_qs}});
    f.addComplaint(1, 1, {{0.3, 0.3}, {0.4, 0.4}});
    f.addAppointment(1, at(kToday.addDays(-7)));
    auto vm = f.open();
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 1; }));
    // These must match the keys the figures pass to memo() letter for letter; computations()
    // answers 0 for an unknown key. The checks below use the positions, with 0 for
    // filteredPainAreas and 2 for genderPatientCounts.
    const QStringList keys{u"filteredPainAreas"_qs, u"selectedPatientsForDirectEmail"_qs, u"genderPatientCounts"_qs,
                           u"ageDistributionBars"_qs, u"smallBusinessUsage"_qs, u"weeklyUtilizationPoints"_qs,
                           u"therapistUtilizations"_qs};
    // Reads the figures directly and through the view's getters. smallBusinessUsage has no call of
    // its own here: tabs() reaches it for the finance badge, which needs the finance right.
    const auto readAll = [&] {
        vm->filteredPainAreas(), vm->selectedPatientIdsForDirectEmail(), vm->selectionCount(), vm->emailButtonText(400);
        vm->genderPatientCounts(), vm->genderSections(), vm->ageDistributionBars(), vm->ageChart(), vm->tabs();
        vm->heatmapPoints(), vm->showsComplaintsLoading();
        vm->weeklyUtilizationPoints(), vm->weeklyChart(), vm->therapistUtilizations(), vm->therapistRows();
    };
    const auto counts = [&] {
        std::vector<int> out;
        for (const QString& k : keys) out.push_back(vm->computations(k));
        return out;
    };
    const std::vector<int> before = counts();
    readAll();
    readAll();
    std::vector<int> once = before;
    for (int& c : once) ++c;
    EXPECT_EQ(counts(), once);

    // A selection change: only what is read again is recomputed.
    vm->selectGender(StatisticsGender::male);
    // The notification drops the cached values but computes nothing, and the counters outlive it.
    // Recomputing eagerly would already show here.
    EXPECT_EQ(counts(), once);
    // The one patient is female, so the male filter leaves all three counts at zero. The cached
    // result from before the change would still hold one woman.
    EXPECT_EQ(vm->genderPatientCounts(), StatisticsGenderDistribution{});
    EXPECT_EQ(vm->computations(u"genderPatientCounts"_qs), once[2] + 1);
    EXPECT_EQ(vm->computations(u"filteredPainAreas"_qs), once[0]);
    vm->selectGender(std::nullopt);

    // A delivery of the cache: the next reads compute once more.
    f.addAppointment(1, at(kToday.addDays(-14)));
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 2; }));
    // A fresh baseline, since the gender read above put one counter ahead of the others. The wait
    // before it used a plain list getter, which leaves the counters alone.
    const std::vector<int> afterDelivery = counts();
    readAll();
    readAll();
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(counts()[i], afterDelivery[i] + 1) << keys[int(i)].toStdString();
}

// Walks the finance tab through three situations: present without a badge, present with the
// warning, and gone once the right is withdrawn.
TEST(StatisticsViewModelTest, TabsFollowTheFinanceRightAndTheSmallBusinessWarning) {
    Practice f;
    f.addPatients({{1, "Anna", "Müller"}});
    Prescription orphan;
    orphan.id = 1, orphan.officeId = 1, orphan.patientId = 1, orphan.type = u"orphan"_qs;
    await(f.db->prescriptionDao().insertAll({orphan}));
    const qint64 appointment = f.addAppointment(1, at(kToday.addDays(-30)), "completed",
                                                [](Appointment& a) { a.prescriptionId = 1; });
    Invoice invoice;
    invoice.id = 1, invoice.officeId = 1, invoice.patientId = 1, invoice.type = u"invoice"_qs, invoice.status = u"issued"_qs;
    await(f.db->invoiceDao().insertAll({invoice}));
    auto vm = f.open();
    const auto ids = [&] {
        QStringList out;
        for (const QVariant& t : vm->tabs()) out << t.toMap().value(u"id"_qs).toString();
        return out;
    };
    const auto financeBadge = [&] { return vm->tabs().value(2).toMap().value(u"badge"_qs); };
    // Checked before the badge, because value(2) on a shorter list also gives an invalid variant
    // and would make a missing tab look like a tab without a badge.
    EXPECT_EQ(ids(), (QStringList{u"auslastung"_qs, u"betrieb"_qs, u"finanzen"_qs}));
    EXPECT_FALSE(financeBadge().isValid());

    InvoiceItem item;
    // 2'460'000 cents are 24.600,00 €. The issued invoice had no items until now and raised no
    // warning; this item, tied to the completed appointment, brings the usage close enough to the
    // limit for the badge.
    item.id = 1, item.invoiceId = 1, item.officeId = 1, item.appointmentId = appointment, item.totalCents = 2'460'000;
    await(f.db->invoiceItemDao().insertAll({item}));
    ASSERT_TRUE(spinUntil([&] { return !vm->invoiceItems().empty(); }));
    const QVariantMap badge = financeBadge().toMap();
    EXPECT_EQ(badge.value(u"count"_qs).toInt(), 1);
    EXPECT_EQ(badge.value(u"hint"_qs).toString(), u"Kleinunternehmergrenze fast erreicht — Details im Finanzen-Tab."_qs);

    // Without the right there are two tabs and the usage is not computed.
    f.finance = false;
    // Changing the flag sends no notification by itself. Forgetting the figures also matters for
    // the check below: with the usage still cached, tabs() could ask for it without raising the
    // counter.
    vm->notifyListeners();
    const int computed = vm->computations(u"smallBusinessUsage"_qs);
    EXPECT_EQ(ids(), (QStringList{u"auslastung"_qs, u"betrieb"_qs}));
    EXPECT_EQ(vm->computations(u"smallBusinessUsage"_qs), computed);
}

// Traces available and booked minutes from stored weekly hours to the two utilisation figures,
// across a two-week rotation, a public holiday and therapists who must not count.
TEST(StatisticsViewModelTest, UtilisationCountsTheActiveTherapistsHoursFromTheCache) {
    Practice f;
    const auto row = [](qint64 therapist, int weekday, int from, int to, int weekIndex) {
        TherapistWorkingHour h;
        h.therapistId = therapist, h.officeId = 1, h.weekday = weekday, h.weekIndex = weekIndex;
        // Created a year back, so the hours already existed in the weeks examined.
        h.startTime = {from, 0}, h.endTime = {to, 0}, h.createdAt = at(kToday.addYears(-1));
        return h;
    };
    // Therapist 1 rotates every two weeks from 5 January 2026; 3 is inactive and 4 deleted.
    await(f.db->therapistWorkingHoursDao().insertAll({row(1, 0, 8, 12, 0), row(1, 0, 8, 10, 1), row(2, 1, 8, 12, 0),
                                                      row(3, 0, 8, 12, 0), row(4, 0, 8, 12, 0)}));
    f.addPatients({{1, "Anna", "Müller"}});
    f.addAppointment(1, at(QDate(2026, 6, 15), 9), "completed", [](Appointment& a) { a.therapistId = 1; });
    auto vm = f.open();
    // workingHours() holds all five rows, those of therapists 3 and 4 included; they are left out
    // when the figures are computed, not when the list arrives.
    ASSERT_TRUE(spinUntil([&] { return vm->workingHours().size() == 5 && vm->activeAppointments().size() == 1; }));

    // Leading weeks without bookings are left out; 15 June lies in rotation week 1.
    const std::vector<WeeklyUtilizationPoint> weeks = vm->weeklyUtilizationPoints();
    ASSERT_FALSE(weeks.empty());
    EXPECT_EQ(weeks.front().weekStart, Timestamp::localMidnight(QDate(2026, 6, 15)));
    // 15 June is 23 weeks after the anchor of 5 January, an odd number, hence week index 1: 8 to
    // 10 gives 120 minutes for therapist 1. Therapist 2 adds Tuesday's 8 to 12, 240 minutes.
    EXPECT_EQ(weeks.front().availableMinutes, 120 + 240);
    EXPECT_EQ(weeks.front().bookedMinutes, 30);
    // 22 June is 24 weeks after the anchor, so week index 0 applies and therapist 1 has the full
    // 240 minutes from 8 to 12.
    EXPECT_EQ(weeks[1].availableMinutes, 240 + 240);
    // The series goes on for thirteen weeks after the one with the booking; empty weeks are cut at
    // the start, not at the end.
    EXPECT_EQ(weeks.back().weekStart, Timestamp::localMidnight(QDate(2026, 9, 14)));

    const std::vector<TherapistUtilization> therapists = vm->therapistUtilizations();
    ASSERT_EQ(therapists.size(), 2u);
    EXPECT_EQ(*therapists[0].therapist.id, 1);
    EXPECT_EQ(therapists[0].bookedMinutes, 30);
    // Therapist 2 has no booking and still gets an entry.
    EXPECT_EQ(*therapists[1].therapist.id, 2);
    // The operations tab's range narrows it. In the last 30 days therapist 1 worked 8 to 10 on 1 and 15
    // June (rotation week 1) and 8 to 12 on 8 June; 18 May's hours lie before the window's start at 12:00
    // and 25 May is Whit Monday.
    vm->selectOperationsTimeRange(StatisticsTimeRange::last30Days);
    const std::vector<TherapistUtilization> month = vm->therapistUtilizations();
    ASSERT_EQ(month.size(), 2u);
    EXPECT_EQ(month[0].availableMinutes, 120 + 240 + 120);
    EXPECT_EQ(vm->therapistRows().value(0).toMap().value(u"tooltip"_qs).toString(), u"30 von 480 Minuten gebucht"_qs);
}

// Covers the edges of the format: zero, grouping once and twice, and the largest amount below a
// separator. For -5 the whole euros are 0, so the sign can't come from them. The smallest qint64
// has no positive counterpart in that type, so its sign can't be removed by plain negation.
TEST(StatisticsViewModelTest, EurosWithThousandsSeparators) {
    const std::pair<qint64, const char*> cases[] = {{0, "0,00 €"},      {123456, "1.234,56 €"},           {-5, "-0,05 €"},
                                                    {100000000, "1.000.000,00 €"}, {99999, "999,99 €"},
                                                    {std::numeric_limits<qint64>::min(), "-92.233.720.368.547.758,08 €"}};
    // The euro sign takes several bytes in UTF-8, so the expected text is decoded explicitly. The
    // amount is printed with a failure to tell the cases apart.
    for (const auto& [cents, text] : cases) EXPECT_EQ(StatisticsViewModel::formatEuro(cents), QString::fromUtf8(text)) << cents;
}

}  // namespace
}  // namespace halvex
