// The planner page's values over a view model on fixed feeds: the texts about prescriptions (banner,
// switch dialog, bar header and open count), the control bars of three plans (move and switch
// buttons, the active bar's own values, edits that first activate their plan, the hidden frequency of
// a single appointment, the single-therapist practice) and the bottom bar and leave rules.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_finder_page.h"

#include "core/clock.h"
#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A Tuesday, a few days after the prescriptions.
const QDate kToday(2025, 2, 25);

// Every therapist gets the last name Thera, the same office and gender, and is active. Tests
// differ by id, first name and role, so labels read like "Eva Thera". The roles string has to
// match what the planner looks for, since it decides which plan a therapist can serve.
Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    t.roles = QString::fromUtf16(roles), t.gender = u"female"_qs, t.active = true;
    return t;
}

// The short name is what the treatments label shows, and the type is what ties a treatment to
// prescriptions of that type. Both are passed as UTF-16 literals so umlauts such as the one in
// "Gerätetraining" survive unchanged.
Treatment treatment(qint64 id, const char16_t* name, const char16_t* shortName, qint64 minutes, const char16_t* type) {
    Treatment t;
    t.id = id, t.name = QString::fromUtf16(name), t.shortName = QString::fromUtf16(shortName), t.duration = minutes;
    t.officeId = 1, t.therapyType = QString::fromUtf16(type);
    return t;
}

// The id also sets the day: it is subtracted from the fixed today, so id 1 falls on 24 February
// and id 4 on 21 February, all at 10:00. Distinct ids therefore never overlap, and with positive
// ids all appointments lie in the past.
Appointment appointment(qint64 id, const char16_t* status) {
    Appointment a;
    a.id = id, a.status = QString::fromUtf16(status), a.patientId = 1;
    a.start = Timestamp::localFromParts(kToday.addDays(-int(id)), QTime(10, 0));
    // The LL suffix keeps the product in 64 bits. Thirty minutes are 1,800,000,000 microseconds,
    // which is close to the limit of a 32-bit int, so a longer duration written without it would
    // overflow.
    a.end = a.start.addMicros(30LL * 60 * 1000000);
    return a;
}

// Date and count are optional on purpose: without a date, labels fall back to the creation day,
// and without a count there is no number of open appointments to show.
PrescriptionWithDetails prescription(qint64 id, const char16_t* type, std::optional<QDate> date, std::optional<qint64> count,
                                     std::vector<Treatment> treatments, std::vector<Appointment> appointments = {}) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = 1, p.prescription.officeId = 1;
    // All prescriptions share this creation day, which is the 20.01.2025 that the expected texts
    // name for a prescription without a date.
    p.prescription.createdAt = Timestamp::localFromParts(QDate(2025, 1, 20), QTime(9, 0));
    if (date) p.prescription.date = Timestamp::localMidnight(*date);
    p.prescription.numberOfAppointments = count;
    p.prescription.therapyType = QString::fromUtf16(type);
    p.treatments = std::move(treatments);
    // The loop reads p.treatments because the parameter has just been moved from and can't be
    // relied on to hold anything. Each treatment needs an id, as it is dereferenced for the key. A
    // prescription for ten appointments gives its treatment the count 10, and one without a count
    // gives it 1.
    for (const Treatment& t : p.treatments) p.treatmentCounts[*t.id] = count.value_or(1);
    p.appointments = std::move(appointments);
    return p;
}

template <typename T>
Stream<T> given(T value) {
    auto s = Stream<T>::replaying();
    // The value goes in before anyone listens, which is why the stream has to be a replaying one:
    // the view model is built later and must still receive it.
    s.add(std::move(value));
    return s;
}

// Eva (physiotherapy), Jonas (physiotherapy), Sven (sport therapy), Hanna (Heilpraktiker); Lena with one
// prescription of each type and a second physiotherapy one.
struct Planner {
    // Declared first, so it is in force before any other member is built and is removed last.
    // Expected texts and dates depend on the day being fixed.
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    const Therapist eva = therapist(1, u"Eva", u"physiotherapist");
    const Therapist jonas = therapist(4, u"Jonas", u"physiotherapist");
    const Therapist sven = therapist(2, u"Sven", u"sport_therapist");
    const Therapist hanna = therapist(3, u"Hanna", u"heilpraktiker");
    const Treatment kg = treatment(10, u"Krankengymnastik", u"KG", 30, u"physiotherapie");
    const Treatment mt = treatment(11, u"Manuelle Therapie", u"MT", 30, u"physiotherapie");
    const Treatment training = treatment(12, u"Gerätetraining", u"KGG", 45, u"sporttherapie");
    // Ten prescribed, three planned and one cancelled: 7 open.
    const PrescriptionWithDetails physio =
        prescription(50, u"physiotherapie", QDate(2025, 2, 3), 10, {kg},
                     {appointment(1, u"planned"), appointment(2, u"completed"), appointment(3, u"planned"),
                      appointment(4, u"canceledByPatient")});
    // Shares its type with the prescription above but has no appointments, so all 6 are open. That
    // makes it the one the physiotherapy bar can switch to.
    const PrescriptionWithDetails physioLater = prescription(51, u"physiotherapie", QDate(2025, 2, 20), 6, {mt});
    const PrescriptionWithDetails sport = prescription(52, u"sporttherapie", QDate(2025, 2, 10), 6, {training});
    // Neither date nor count: covers the fallback texts. The next fixture has the same id 53 with
    // both set, so the two stand for one prescription and shouldn't be put in the same list.
    const PrescriptionWithDetails heil = prescription(53, u"heilpraktiker", std::nullopt, std::nullopt, {kg});
    const PrescriptionWithDetails heilDated = prescription(53, u"heilpraktiker", QDate(2025, 2, 12), 5, {kg});
    // The view model receives a plain pointer to this member, so the Planner has to outlive the
    // page. The tests get this by declaring the Planner before the page, as locals are destroyed
    // in reverse order.
    test::RecordingToasts toasts;

    // Builds a page whose view model already has its feeds filled. The planner always starts from
    // the physio prescription, whatever list is passed; both tests include it in that list.
    std::unique_ptr<AddAppointmentFinderPage> open(std::vector<Therapist> staff, std::vector<PrescriptionWithDetails> open,
                                                   AddAppointmentScreenOptions options = {}) {
        std::vector<TherapistWithDetails> details;
        for (const Therapist& t : staff) details.push_back({.therapist = t});
        Office o;
        // The slot length of 15 minutes feeds the duration options checked in the last test.
        o.id = 1, o.slotLength = 15, o.appointmentDurationPreset = u"based_on_treatments"_qs;
        PatientWithDetails lena;
        lena.patient.id = 1, lena.patient.officeId = 1, lena.patient.firstName = u"Lena"_qs, lena.patient.lastName = u"Wagner"_qs;
        AddAppointmentViewModel::Dependencies deps{.therapists = given(details),
                                                   .office = given(std::optional<Office>(o)),
                                                   .treatments = given(std::vector<Treatment>{kg, mt, training}),
                                                   .prescriptions = given(open),
                                                   .invoices = given(std::vector<Invoice>{}),
                                                   .toast = &toasts};
        auto page = std::make_unique<AddAppointmentFinderPage>();
        page->open(std::make_unique<AddAppointmentViewModel>(
                       AddAppointmentViewModel::Arguments{.patient = lena, .prescription = physio}, std::move(deps)),
                   options);
        return page;
    }
};

// Gives a copy of the bars as they are now. After an edit a test has to call it again, because the
// earlier list doesn't change.
QVariantList barsOf(const AddAppointmentFinderPage& page) { return page.page().value(u"bars"_qs).toList(); }

TEST(PlannerTexts, BannerDialogAndBarLabels) {
    Planner p;
    PrescriptionWithDetails overPlanned = p.physioLater;
    // Eight planned appointments against six prescribed would give 6 - 8 = -2, which has to come
    // out as 0.
    for (int i = 0; i < 8; ++i) overPlanned.appointments.push_back(appointment(20 + i, u"planned"));
    EXPECT_EQ(prescriptionCounts(p.physio).open, 7);
    EXPECT_EQ(prescriptionCounts(overPlanned).open, 0) << "never negative";

    const Timestamp date = *p.physio.prescription.date;
    // The numbers passed in win over the prescription's own: physio has 7 open, yet the text says
    // 10 because 10 is the argument. The final true selects the wording for a prescription that
    // was just created.
    EXPECT_EQ(skippedPrescriptionBannerText(date, 10, 10, {p.physio}, true),
              u"Rezept angelegt vom 03.02.2025 — die 10 Termine sind unten schon vorausgewählt."_qs);
    EXPECT_EQ(skippedPrescriptionBannerText(date, 7, 10, {p.physio}, false),
              u"Es besteht bereits ein aktives Rezept vom 03.02.2025 — der Rezept-Schritt wurde übersprungen. Davon sind "
              u"noch 7 von 10 Terminen offen, daher ist die Anzahl bereits vorausgewählt."_qs);
    // With two prescriptions the text lists them by type. Heilpraktiker appears bare, since it has
    // neither a date nor a count to add.
    EXPECT_EQ(skippedPrescriptionBannerText(date, 7, 10, {p.physio, p.heil}, false),
              u"Es bestehen 2 aktive Rezepte — Physiotherapie vom 03.02.2025 (7 von 10 Terminen offen) und Heilpraktiker. "
              u"Der Rezept-Schritt wurde übersprungen; Je Rezept gibt es unten eine eigene Kontrollleiste, die offenen "
              u"Termine sind vorausgewählt."_qs);
    const QString created = skippedPrescriptionBannerText(date, 7, 10, {p.physio, p.sport}, true);
    EXPECT_TRUE(created.startsWith(u"2 Rezepte angelegt — "_qs)) << created.toStdString();
    EXPECT_FALSE(created.contains(u"übersprungen"_qs));

    EXPECT_EQ(switchDialogTitle(p.physio), u"Physiotherapie-Rezept wechseln"_qs);
    EXPECT_EQ(switchDialogText(p.physio),
              u"Der Patient hat weitere Physiotherapie-Rezepte mit offenen Terminen. Welches soll diese Leiste planen?"_qs);
    EXPECT_EQ(switchDialogDescribe(p.physio), u"Rezept vom 03.02.2025 · 7 von 10 offen"_qs);
    // Without a prescription date the creation day is used, and without a count the "von … offen"
    // part is dropped.
    EXPECT_EQ(switchDialogDescribe(p.heil), u"Rezept erstellt am 20.01.2025"_qs);

    EXPECT_EQ(controlBarHeaderLabel(p.physio), u"Physiotherapie · vom 03.02.2025"_qs);
    EXPECT_EQ(controlBarHeaderLabel(p.heil), u"Heilpraktiker · erstellt am 20.01.2025"_qs);
    EXPECT_EQ(controlBarOpenLabel(p.physio), u"7 offen"_qs);
    // No count means no open number, so the label is empty and not "0 offen".
    EXPECT_EQ(controlBarOpenLabel(p.heil), QString());
    EXPECT_EQ(switchPrescriptionTooltip(p.physio, 2), u"Anderes Physiotherapie-Rezept planen (2 weitere mit offenen Terminen)"_qs);
    EXPECT_EQ(controlBarTherapistsLabel({}), u"Therapeut"_qs);
    const std::vector<Therapist> two{p.eva, p.jonas};
    EXPECT_EQ(controlBarTherapistsLabel(two), u"Eva Thera, Jonas Thera"_qs);
    Treatment unnamed = p.training;
    unnamed.shortName.reset();
    const std::vector<Treatment> treatments{p.kg, unnamed, p.mt};
    // The treatment without a short name is left out, not replaced by its full name, and the
    // others keep their order.
    EXPECT_EQ(controlBarTreatmentsLabel(treatments), u"KG, MT"_qs);
    EXPECT_EQ(controlBarTreatmentsLabel({}), u"Behandlungen"_qs);
    EXPECT_EQ(controlBarAmountLabel(AppointmentsAmount::oneTime), u"1 Termin"_qs);
    EXPECT_EQ(controlBarAmountLabel(AppointmentsAmount::fiveTimes), u"5 Termine"_qs);
    EXPECT_EQ(controlBarAmountLabel(std::nullopt), u"Anzahl Termine"_qs);
    EXPECT_EQ(controlBarDurationLabel(90), u"1 Std. 30 Min."_qs);
    EXPECT_EQ(controlBarFrequencyLabel(std::nullopt), u"Frequenz"_qs);
}

TEST(PlannerPage, ThreePlansGetTheirBarsButtonsAndValues) {
    Planner p;
    auto page = p.open({p.eva, p.jonas, p.sven, p.hanna}, {p.physio, p.physioLater, p.sport, p.heilDated},
                       {.prescriptionStepSkipped = true});
    AddAppointmentViewModel& vm = *page->viewModel();
    // Four prescriptions give three plans, because both physiotherapy ones share a plan. The check
    // is an ASSERT since the indexes used below would otherwise run past the end.
    ASSERT_EQ(vm.state().plans().size(), 3u);
    const QVariantMap values = page->page();
    EXPECT_EQ(values.value(u"title"_qs).toString(), u"Termine für Lena Wagner für das Rezept vom 03.02.2025"_qs);
    EXPECT_TRUE(values.value(u"banner"_qs).toMap().value(u"shown"_qs).toBool());
    EXPECT_TRUE(values.value(u"showPairing"_qs).toBool());

    QVariantList bars = barsOf(*page);
    ASSERT_EQ(bars.size(), 3);
    // Captures bars by reference, so it reads the new list once bars is reassigned. Keys must be
    // spelled exactly: a missing one yields an invalid variant, which reads as false.
    const auto flag = [&](int i, const char16_t* key) { return bars[i].toMap().value(QString::fromUtf16(key)).toBool(); };
    EXPECT_TRUE(flag(0, u"active"));
    EXPECT_FALSE(flag(1, u"active"));
    EXPECT_TRUE(!flag(0, u"canMoveUp") && flag(0, u"canMoveDown"));
    EXPECT_TRUE(flag(1, u"canMoveUp") && flag(1, u"canMoveDown"));
    EXPECT_TRUE(flag(2, u"canMoveUp") && !flag(2, u"canMoveDown"));
    EXPECT_TRUE(flag(0, u"canActivate"));
    // Only physiotherapy has a second open prescription to switch to.
    EXPECT_TRUE(flag(0, u"canSwitch"));
    EXPECT_FALSE(flag(1, u"canSwitch"));
    EXPECT_EQ(bars[0].toMap().value(u"openLabel"_qs).toString(), u"7 offen"_qs);
    const QVariantMap dialog = page->switchDialog(0);
    const QVariantList entries = dialog.value(u"entries"_qs).toList();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].toMap().value(u"current"_qs).toBool());
    EXPECT_EQ(entries[1].toMap().value(u"text"_qs).toString(), u"Rezept vom 20.02.2025 · 6 von 6 offen"_qs);

    // A bar that is not active shows its plan's values; its edit first makes the plan active.
    const int sportBar = vm.state().plans()[1].prescriptionId() == 52 ? 1 : 2;
    // Sven is the sole sport therapist on the staff, so his name shows that an inactive bar takes
    // its values from its own plan and not from the active physiotherapy one.
    EXPECT_EQ(bars[sportBar].toMap().value(u"therapistsLabel"_qs).toString(), u"Sven Thera"_qs);
    page->selectFrequency(sportBar, u"weeklyThrice"_qs);
    EXPECT_EQ(vm.state().activePlanIndex(), sportBar);
    EXPECT_EQ(vm.state().selectedFrequency(), AppointmentFrequency::weeklyThrice);
    EXPECT_EQ(vm.state().selectedPrescription()->prescription.id, 52);
    // The values are fetched anew here, with no event loop run in between, so the page has to
    // refresh them within the edit call itself.
    bars = barsOf(*page);
    EXPECT_TRUE(flag(sportBar, u"active"));
    EXPECT_EQ(bars[sportBar].toMap().value(u"frequencyLabel"_qs).toString(), u"3× pro Woche"_qs);

    // One appointment hides the frequency.
    page->selectAmount(sportBar, 1);
    bars = barsOf(*page);
    EXPECT_FALSE(flag(sportBar, u"showFrequency"));
    EXPECT_EQ(bars[sportBar].toMap().value(u"amountLabel"_qs).toString(), u"1 Termin"_qs);

    // Moving the last bar up: it becomes the second.
    const qint64 lastId = *vm.state().plans()[2].prescriptionId();
    // A step of -1 means up. The id was read before the move, so finding it at index 1 proves that
    // the plans themselves were reordered, not just the bars drawn.
    page->moveBar(2, -1);
    EXPECT_EQ(vm.state().plans()[1].prescriptionId(), lastId);
    page->dispose();
}

TEST(PlannerPage, SinglePlanSingleTherapistAndTheBottomBar) {
    Planner p;
    auto page = p.open({p.eva}, {p.physio}, {.initialShowWeeks = 2, .waitlistEntryId = 9});
    AddAppointmentViewModel& vm = *page->viewModel();
    const QVariantMap values = page->page();
    const QVariantList bars = values.value(u"bars"_qs).toList();
    ASSERT_EQ(bars.size(), 1);
    const QVariantMap bar = bars[0].toMap();
    // One plan: a header with its pill, but no pairing, no moves and no header tap.
    EXPECT_TRUE(bar.value(u"hasPlan"_qs).toBool());
    EXPECT_FALSE(bar.value(u"canActivate"_qs).toBool() || bar.value(u"canMoveUp"_qs).toBool() ||
                 bar.value(u"canMoveDown"_qs).toBool());
    EXPECT_FALSE(values.value(u"showPairing"_qs).toBool());
    // With one therapist in the practice there is nothing to choose, so the picker is hidden.
    EXPECT_FALSE(bar.value(u"showTherapistPicker"_qs).toBool());
    // A fixed number of weeks offers no more; the waitlist replaces "Vorschläge übernehmen".
    EXPECT_FALSE(values.value(u"weeks"_qs).toMap().value(u"canLoadMore"_qs).toBool());
    EXPECT_EQ(values.value(u"secondary"_qs).toMap().value(u"label"_qs).toString(), u"Warteeintrag löschen"_qs);
    EXPECT_FALSE(values.value(u"banner"_qs).toMap().value(u"shown"_qs).toBool()) << "the step was not skipped";

    // Durations: the slot length's multiples and the presets.
    QList<int> durations;
    for (const QVariant& d : bar.value(u"durationOptions"_qs).toList()) durations << d.toMap().value(u"value"_qs).toInt();
    // The slot length accounts for 15, 30, 45 and so on, while 20 can come just from the presets.
    // Values such as 105 are absent, so the multiples don't run up to 180. The list is sorted and
    // 30 appears once.
    EXPECT_EQ(durations, (QList<int>{15, 20, 30, 45, 60, 75, 90, 120, 150, 180}));

    // Nothing is confirmed yet, so the label is plural; after one confirmed slot it turns
    // singular.
    EXPECT_EQ(createActionLabel(false, vm.state()), u"Termine erstellen"_qs);
    EXPECT_TRUE(page->canLeave());
    const Timestamp start = Timestamp::localFromParts(kToday.addDays(3), QTime(9, 0));
    // Goes straight to the view model, past the page. The page's leave rule still has to see the
    // slot, so it must read the current state.
    vm.addToConfirmed({start, start.addMicros(30LL * 60 * 1000000)});
    EXPECT_EQ(createActionLabel(false, vm.state()), u"Termin erstellen"_qs);
    EXPECT_EQ(createActionLabel(true, vm.state()), u"Wird gespeichert…"_qs);
    EXPECT_FALSE(page->canLeave());
    // The confirmed slot is still there, but a running creation lifts the question that it would
    // otherwise cause.
    EXPECT_TRUE(canLeaveWithoutAsking(true, vm.state())) << "while creating";
    page->dispose();
}

}  // namespace
}  // namespace halvex
