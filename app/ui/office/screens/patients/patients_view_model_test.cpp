// The patient list's view model: the filters over the service's list, the column sorts and the order
// with pending proposals.
#include "ui/office/screens/patients/patients_view_model.h"

#include "core/clock.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/patient/patient_service.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/app_router.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

const QDate kToday(2026, 3, 13);

struct P {
    qint64 id;
    const char16_t* first;
    const char16_t* last;
    std::optional<QDate> born = std::nullopt;
    std::optional<qint64> therapist = std::nullopt;
    std::optional<int> nextInDays = std::nullopt;
};

Therapist therapist(qint64 id, const char16_t* first, const char16_t* last) {
    Therapist t;
    t.id = id, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last), t.officeId = 1;
    return t;
}

std::vector<PatientWithDetails> patients(const std::vector<P>& rows, const std::vector<Therapist>& therapists) {
    std::vector<PatientWithDetails> out;
    for (const P& r : rows) {
        Patient p;
        p.id = r.id, p.officeId = 1, p.firstName = QString::fromUtf16(r.first), p.lastName = QString::fromUtf16(r.last);
        if (r.born) p.birthDate = Timestamp::localMidnight(*r.born);
        PatientWithDetails d{.patient = p};
        if (r.therapist) {
            d.patient.therapistId = r.therapist;
            for (const Therapist& t : therapists)
                if (t.id == r.therapist) d.therapist = t;
        }
        if (r.nextInDays) {
            Appointment a;
            a.id = r.id + 100, a.patientId = r.id, a.therapistId = 1, a.officeId = 1;
            a.start = Timestamp::localFromParts(kToday.addDays(*r.nextInDays), QTime(10, 0));
            a.end = a.start.addMicros(1800LL * 1000000);
            d.nextAppointment = a;
        }
        out.push_back(d);
    }
    return out;
}

std::vector<qint64> shown(const PatientsViewModel& vm) {
    std::vector<qint64> out;
    for (const auto& p : vm.state().filteredPatients) out.push_back(*p.patient.id);
    return out;
}

struct Fixture {
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::RecordingToasts toasts;
    std::vector<Therapist> therapists = {therapist(1, u"Eva", u"Schäfer"), therapist(2, u"Anna", u"Berg")};
    PatientsViewModel vm{&toasts, nullptr};
    Fixture() {
        vm.setTherapists(therapists);
        // In the service's order: with a next appointment first.
        vm.setPatients(patients({{1, u"Lena", u"Wagner", QDate(1986, 3, 13), 1, 1},
                                 {2, u"Jürgen", u"Müller", QDate(1958, 11, 3), 2, 3},
                                 {3, u"Anna", u"Ärmel", std::nullopt, std::nullopt, std::nullopt},
                                 {4, u"anna", u"Zorn", QDate(1990, 1, 1), 1, std::nullopt},
                                 {5, u"Anna", u"Zorn", QDate(1975, 3, 13), std::nullopt, std::nullopt}},
                                therapists));
    }
};

TEST(PatientsViewModel, FiltersCombineAndSurviveNewLists) {
    Fixture f;
    EXPECT_TRUE(f.vm.loaded());
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(f.vm.state().singleTherapist());

    f.vm.birthdayFilterChange(true);
    EXPECT_TRUE(f.vm.state().filteredBirthday);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 5}));
    f.vm.toggleTherapistFilter(1, true);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1}));  // 5 has no therapist
    f.vm.birthdayFilterChange(false);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 4}));
    f.vm.toggleTherapistFilter(2, true);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 2, 4}));
    f.vm.hasNextAppointmentFilterChange(true);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 2}));
    f.vm.filterPatients(u"müll"_qs);
    EXPECT_EQ(f.vm.state().filterText, u"müll"_qs);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{2}));

    // A new list is filtered with the same settings; the switch of the filter row keeps the lists.
    f.vm.setPatients(patients({{2, u"Jürgen", u"Mueller", std::nullopt, 2, 1}, {6, u"Ina", u"Müllerin", std::nullopt, 1, 2}},
                              f.therapists));
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{2, 6}));
    const auto before = f.vm.state().filteredPatients;
    f.vm.toggleFilter();
    EXPECT_TRUE(f.vm.state().showFilter);
    EXPECT_TRUE(f.vm.state().filteredPatients == before);
    f.vm.toggleTherapistFilter(2, false);
    f.vm.toggleTherapistFilter(1, false);
    EXPECT_TRUE(f.vm.state().selectedTherapistIds.empty());
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{2, 6}));
}

TEST(PatientsViewModel, SortsByColumnWithMissingValuesLastAndTiesByNameThenId) {
    Fixture f;
    struct Case {
        const char16_t* key;
        bool ascending;
        std::vector<qint64> order;
    };
    const std::vector<Case> cases = {
        // Names in lower case by code unit: "anna ärmel" after "anna zorn"; the two "anna zorn" by id.
        {u"name", true, {4, 5, 3, 2, 1}},
        {u"name", false, {1, 2, 3, 4, 5}},  // the id step ignores the direction
        {u"birthDate", true, {2, 5, 1, 4, 3}},
        {u"birthDate", false, {4, 1, 5, 2, 3}},  // no birth date last in both directions
        {u"nextAppointment", true, {1, 2, 4, 5, 3}},
        {u"nextAppointment", false, {2, 1, 3, 4, 5}},  // the rest by name in the same direction, then id
        {u"therapist", true, {5, 3, 2, 4, 1}},   // none (the empty text) first
        {u"therapist", false, {1, 4, 2, 3, 5}},
        {u"unknown", true, {4, 5, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString() + (c.ascending ? " asc" : " desc"));
        f.vm.sortPatients(QString::fromUtf16(c.key), c.ascending);
        EXPECT_EQ(shown(f.vm), c.order);
    }
    // The sort survives filtering.
    f.vm.sortPatients(u"name"_qs, false);
    f.vm.filterPatients(u"anna"_qs);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{3, 4, 5}));
}

TEST(PatientsViewModel, PendingProposalsComeFirstOnlyWhileUnsorted) {
    Fixture f;
    f.vm.setPendingProposalIds({4, 2});
    EXPECT_EQ(f.vm.state().patientsWithPendingProposals, (std::set<qint64>{2, 4}));
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{2, 4, 1, 3, 5}));
    EXPECT_TRUE(f.vm.rowAt(0)[u"pending"_qs].toBool());
    EXPECT_FALSE(f.vm.rowAt(2)[u"pending"_qs].toBool());
    // Reviewed: back to the service's order.
    f.vm.setPendingProposalIds({});
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 2, 3, 4, 5}));
    f.vm.setPendingProposalIds({5});
    f.vm.sortPatients(u"birthDate"_qs, true);
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{2, 5, 1, 4, 3}));
}

TEST(PatientsViewModel, RowsForTheViewAndTheSingleTherapistRule) {
    Fixture f;
    const QVariantMap row = f.vm.rowAt(0);
    EXPECT_EQ(row[u"name"_qs].toString(), u"Lena Wagner"_qs);
    EXPECT_EQ(row[u"birthDate"_qs].toString(), u"13.03.1986"_qs);
    EXPECT_TRUE(row[u"birthdayToday"_qs].toBool());
    EXPECT_EQ(row[u"therapistName"_qs].toString(), u"Eva Schäfer"_qs);
    EXPECT_TRUE(f.vm.rowAt(5).isEmpty());
    EXPECT_TRUE(f.vm.rowAt(-1).isEmpty());

    Therapist gone = therapist(2, u"Anna", u"Berg");
    gone.deleted = true;
    f.vm.setTherapists({therapist(1, u"Eva", u"Schäfer"), gone});
    EXPECT_TRUE(f.vm.state().singleTherapist());
    f.vm.setTherapists({});
    EXPECT_FALSE(f.vm.state().singleTherapist());
}


PatientSignature proposal(qint64 id, qint64 patientId, Json data, const char16_t* status = u"pending",
                          const char16_t* type = u"questionnaire", bool deleted = false) {
    PatientSignature s;
    s.id = id, s.patientId = patientId, s.officeId = 1, s.documentType = QString::fromUtf16(type);
    s.proposedData = std::move(data), s.reviewStatus = QString::fromUtf16(status), s.deleted = deleted;
    return s;
}

TEST(PatientsViewModel, PendingProposalsAreRecomputedFromEverySignatureAndPatientList) {
    Fixture f;
    struct Case {
        const char* what;
        PatientSignature signature;
        bool badged;
    };
    const std::vector<Case> cases = {
        {"a changed phone number", proposal(1, 3, {{"phone_number", "0171 2345678"}}), true},
        {"values equal to the patient's", proposal(2, 3, {{"first_name", " Anna "}, {"last_name", "Ärmel"}}), false},
        {"blank values", proposal(3, 3, {{"city", "  "}}), false},
        {"already reviewed", proposal(4, 3, {{"city", "Köln"}}, u"accepted"), false},
        {"deleted", proposal(5, 3, {{"city", "Köln"}}, u"pending", u"questionnaire", true), false},
        {"a patient not in the list", proposal(6, 99, {{"city", "Köln"}}), false},
        {"a complaint proposal with a complaint", proposal(7, 3, {{"complaints", Json::array({{{"area", "neck"}}})}}, u"pending", u"complaint_proposal"), true},
        {"a complaint proposal without complaints", proposal(8, 3, {{"complaints", Json::array()}}, u"pending", u"complaint_proposal"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.vm.setSignatures({c.signature});
        EXPECT_EQ(f.vm.state().patientsWithPendingProposals.count(3), c.badged ? 1u : 0u);
        EXPECT_EQ(shown(f.vm).front(), c.badged ? 3 : 1);
    }
    // A new patient list recomputes the set: the patient's data now equals the proposal.
    f.vm.setSignatures({proposal(1, 3, {{"city", "Köln"}})});
    EXPECT_EQ(f.vm.state().patientsWithPendingProposals, (std::set<qint64>{3}));
    auto list = f.vm.state().allPatients.items();
    list[2].patient.city = u"Köln"_qs;
    f.vm.setPatients(list);
    EXPECT_TRUE(f.vm.state().patientsWithPendingProposals.empty());
    EXPECT_EQ(shown(f.vm), (std::vector<qint64>{1, 2, 3, 4, 5}));
}

TEST(PatientsViewModel, EnterCreatesOnlyForAnUnmatchedNameOnceLoaded) {
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::RecordingToasts toasts;
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    SessionSource source = [&] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.start();
    QObject screen;
    screen.setProperty("router", QVariant::fromValue(&router));
    PatientsViewModel vm{&toasts, nullptr};
    vm.attachContext(&screen);
    const auto wizardName = [&]() -> std::optional<QString> {
        const auto& top = router.entries().back();
        if (top.route.name != u"PatientWizardRoute") return std::nullopt;
        return top.route.args->as<PatientWizardRouteArgs>()->initialName;
    };

    // Not loaded yet: never.
    vm.searchController()->setText(u"Neu Mann"_qs);
    vm.submitSearch();
    EXPECT_FALSE(wizardName());
    vm.setPatients(patients({{1, u"Lena", u"Wagner"}}, {}));
    vm.searchController()->setText(u"lena"_qs);
    vm.submitSearch();  // a match
    EXPECT_FALSE(wizardName());
    vm.searchController()->setText(u"   "_qs);
    vm.submitSearch();  // blanks only
    EXPECT_FALSE(wizardName());
    EXPECT_EQ(vm.state().filterText, u"   "_qs);

    vm.searchController()->setText(u" Neu  Mann"_qs);
    EXPECT_TRUE(vm.state().filteredPatients.empty());
    vm.submitSearch();
    EXPECT_EQ(wizardName(), u" Neu  Mann"_qs);  // as typed
    EXPECT_EQ(vm.searchController()->text(), QString());
    EXPECT_EQ(vm.state().filterText, QString());
    EXPECT_EQ(vm.state().filteredPatients.size(), 1u);
}

// The view model over the patient service, the therapist rows and the signature table of a real
// encrypted cache.
TEST(PatientsViewModel, FollowsTheCacheAndBadgesANewProposalLive) {
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::LocalSyncServices f;
    PatientServiceImpl service{f.entities, f.details, f.client};
    test::RecordingToasts toasts;
    test::await(f.db->therapistDao().insertAll({therapist(1, u"Eva", u"Schäfer")}));
    Patient a, b;
    a.id = 1, a.officeId = 1, a.firstName = u"Lena"_qs, a.lastName = u"Adler"_qs, a.phoneNumber = u"0221 1234"_qs;
    b.id = 2, b.officeId = 1, b.firstName = u"Jonas"_qs, b.lastName = u"Berg"_qs;
    test::await(f.db->patientsDao().insertAll({a, b}));
    PatientsViewModel vm{{.patients = service.observePatientsWithDetails(),
                          .therapists = f.entities.observe<Therapist>(),
                          .signatures = f.db->patientSignatureDao().observeAll(),
                          .toast = &toasts},
                         nullptr};
    ASSERT_TRUE(test::spinUntil([&] { return vm.loaded() && vm.state().allCount() == 2; }));
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().therapistCount() == 1; }));
    EXPECT_TRUE(vm.state().singleTherapist());
    EXPECT_EQ(shown(vm), (std::vector<qint64>{1, 2}));

    // A proposal equal to the stored phone number badges nobody; a changed one badges Berg and moves
    // him up while no column is sorted.
    test::await(f.db->patientSignatureDao().insertOrUpdate(proposal(10, 1, {{"phone_number", "0221 1234"}})));
    test::await(f.db->patientSignatureDao().insertOrUpdate(proposal(11, 2, {{"email", "jonas@example.org"}})));
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().patientsWithPendingProposals == std::set<qint64>{2}; }));
    EXPECT_EQ(shown(vm), (std::vector<qint64>{2, 1}));
    vm.sortPatients(u"name"_qs, true);
    EXPECT_EQ(shown(vm), (std::vector<qint64>{2, 1}));  // "jonas berg" before "lena adler"
    vm.sortPatients(u"name"_qs, false);
    EXPECT_EQ(shown(vm), (std::vector<qint64>{1, 2}));

    // The search stays in force for the next list from the cache.
    vm.searchController()->setText(u"berg"_qs);
    Patient c = b;
    c.id = 3, c.firstName = u"Ina"_qs;
    test::await(f.db->patientsDao().insertOrUpdate(c));
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().allCount() == 3; }));
    EXPECT_EQ(shown(vm), (std::vector<qint64>{2, 3}));  // still by name, descending
    vm.dispose();
    EXPECT_EQ(vm.subscriptionCount(), 0u);
}

// A failed read of the patients or the therapists shows its toast once per failure; the list stays.
TEST(PatientsViewModel, AFailingFeedShowsItsToastOncePerFailure) {
    test::LocalSyncServices f;
    PatientServiceImpl service{f.entities, f.details, f.client};
    test::RecordingToasts toasts;
    test::await(f.db->therapistDao().insertAll({therapist(1, u"Eva", u"Schäfer")}));
    Patient a;
    a.id = 1, a.officeId = 1, a.firstName = u"Lena"_qs, a.lastName = u"Adler"_qs;
    test::await(f.db->patientsDao().insertAll({a}));
    const auto patients = service.observePatientsWithDetails();
    const auto therapists = f.entities.observe<Therapist>();
    PatientsViewModel vm{{.patients = patients, .therapists = therapists, .toast = &toasts}, nullptr};
    QObject screen;
    vm.attachContext(&screen);
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().allCount() == 1 && vm.state().therapistCount() == 1; }));

    test::UnreadableRow patient(f, u"patient"_qs, 1, u"created_at"_qs);
    test::expectToastOncePerFailure(patient, patients, toasts, u"Laden der Patienten fehlgeschlagen."_qs);
    EXPECT_EQ(vm.state().allCount(), 1);
    // The patient list joins the therapists: their failure fails both feeds.
    test::UnreadableRow therapistRow(f, u"therapist"_qs, 1, u"color"_qs);
    test::expectToastOncePerFailure(therapistRow, therapists, toasts, u"Laden der Therapeuten fehlgeschlagen."_qs);
    EXPECT_EQ(toasts.of(u"error"_qs).count(u"Laden der Patienten fehlgeschlagen."_qs), 4);
    EXPECT_EQ(vm.state().therapistCount(), 1);
}

}  // namespace
}  // namespace halvex
