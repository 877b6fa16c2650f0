// The chart asked for in words against the stand-in's chart function (scripted answers), over the
// statistics view model on a real encrypted cache.
#include "ui/office/screens/statistics/statistics_test_harness.h"

#include "data/services/backend/functions_client.h"
#include "stand_in.h"

#include <QUuid>

namespace halvex {
namespace {

// Each test gets its own local practice and log list, while the remote practice and its signed-in
// admin are shared by the suite. Patients come from the local side; only the chart function is
// called remotely.
class StatisticsCustomChartTest : public ::testing::Test {
protected:
    // Creating a practice and signing in happens once for the suite, so tests must not rely on the
    // remote side being unused.
    static void SetUpTestSuite() {
        remote = new test::Practice(test::createPractice(u"Praxis KI-Chart"_qs));
        admin = new test::TestClient(test::signedIn(remote->adminEmail));
    }
    static void TearDownTestSuite() {
        // Deleted in reverse order of creation, as the client was signed in with the practice's
        // admin account.
        delete admin;
        delete remote;
    }

    std::unique_ptr<StatisticsViewModel> open() {
        // Two female, one male and one patient without a gender: enough for a clear ranking and
        // for an "Unbekannt" entry that has to disappear.
        local.addPatients({{1, "Anna", "Berg", u"female"_qs},
                           {2, "Ben", "Kurz", u"male"_qs},
                           {3, "Clara", "Wolf", u"female"_qs},
                           {4, "Dora", "Lind", std::nullopt}});
        StatisticsViewModel::Dependencies deps = local.deps();
        deps.callFunction = [](QString name, Json body) { return invokeFunction(**admin, std::move(name), std::move(body)); };
        // Captures the fixture, so the view model must not outlive it. The unique_ptr in the test
        // body is destroyed first.
        deps.logAiInput = [this](QString source, QString text) -> QCoro::Task<void> {
            logged.push_back(source + u": "_qs + text);
            co_return;
        };
        auto vm = std::make_unique<StatisticsViewModel>(std::move(deps));
        vm->attachContext(&local.screen);
        // Waits for the first load to finish, so that the charts are computed from the patients
        // added above.
        EXPECT_TRUE(spinUntil([&] { return !vm->state().isLoading; }));
        return vm;
    }
    // A question no other case asks, with its scripted answer.
    static QString script(int status, const Json& answer) {
        // The surrounding spaces are deliberate: the answer is registered for the trimmed prompt,
        // so it is found only if the view model trims before sending.
        const QString question = u"  Frage "_qs + QUuid::createUuid().toString(QUuid::WithoutBraces) + u"  "_qs;
        test::scriptFunction("generate_chart_spec", Json{{"prompt", question.trimmed().toStdString()}}, status, answer);
        return question;
    }
    // Counts the logged requests with exactly this prompt. As each question contains a fresh UUID,
    // calls from other cases cannot change the number.
    static int calls(const QString& question) {
        return test::StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'generate_chart_spec' AND request->>'prompt' = '%1'"_qs
                      .arg(question.trimmed()))
            .trimmed()
            .toInt();
    }
    // A failed ASSERT leaves only this helper, not the calling test, so callers still check the
    // state they need afterwards.
    static void ask(StatisticsViewModel& vm, const QString& question) {
        vm.customChartPromptController()->setText(question);
        vm.generateCustomChart();
        ASSERT_TRUE(spinUntil([&] { return !vm.isGeneratingCustomChart(); }));
    }
    // Reads through customChartData(), so it sees the memoised entries in display order.
    static std::vector<QString> labels(StatisticsViewModel& vm) {
        std::vector<QString> out;
        for (const CustomChartEntry& e : vm.customChartData()) out.push_back(e.label);
        return out;
    }

    Practice local;
    std::vector<QString> logged;
    static inline test::Practice* remote = nullptr;
    static inline test::TestClient* admin = nullptr;
};

const Json kGenderSpec{{"spec", {{"source", "patients"}, {"dimension", "gender"}, {"chartType", "bar"}, {"title", "Geschlechter"}}}};

TEST_F(StatisticsCustomChartTest, AQuestionBecomesAChartComputedOnTheDevice) {
    auto vm = open();
    const QString question = script(200, kGenderSpec);
    vm->customChartPromptController()->setText(question);
    vm->generateCustomChart();
    // Checked without spinning the event loop: the running state has to be visible as soon as the
    // call returns.
    EXPECT_TRUE(vm->isGeneratingCustomChart());
    vm->generateCustomChart();  // a second request while one runs does nothing
    ASSERT_TRUE(spinUntil([&] { return !vm->isGeneratingCustomChart(); }));

    // One call and one log entry, although generateCustomChart() was called twice; the log holds
    // the trimmed question.
    EXPECT_EQ(calls(question), 1);
    EXPECT_EQ(logged, std::vector<QString>{u"statistics_custom_chart: "_qs + question.trimmed()});
    ASSERT_TRUE(vm->customChartSpec().has_value());
    EXPECT_EQ(vm->customChartSpec()->title, u"Geschlechter");
    EXPECT_FALSE(vm->customChartError().has_value());
    // Two female patients rank before one male, because gender categories are sorted by total.
    EXPECT_EQ(labels(*vm), (std::vector<QString>{u"Weiblich"_qs, u"Männlich"_qs}));  // no "Unbekannt"
    EXPECT_EQ(vm->customChartPromptController()->text(), question);                  // the question stays
    const QVariantMap chart = vm->customChart();
    EXPECT_EQ(chart.value(u"chartType"_qs).toString(), u"bar");
    EXPECT_EQ(chart.value(u"bars"_qs).toList().first().toMap().value(u"tooltip"_qs).toString(), u"Weiblich: 2");

    // The chart follows the data and the memo holds it between notifications.
    const int before = vm->computations(u"customChartData"_qs);
    // A repeated read must not raise the computation count, which shows that the entries came from
    // the memo.
    vm->customChartData();
    EXPECT_EQ(vm->computations(u"customChartData"_qs), before);
    local.addPatients({{5, "Emil", "Roth", u"male"_qs}, {6, "Finn", "Maas", u"male"_qs}});
    // The two added patients bring the male count to three against two, so the order flips without
    // a new question.
    ASSERT_TRUE(spinUntil([&] { return labels(*vm).front() == u"Männlich"; }));

    // An empty question does nothing; removing the chart empties the field.
    vm->customChartPromptController()->setText(u"   "_qs);
    vm->generateCustomChart();
    EXPECT_FALSE(vm->isGeneratingCustomChart());
    // Still the one entry from the first request: a blank question returns before anything is
    // logged.
    EXPECT_EQ(logged.size(), 1u);
    vm->clearCustomChart();
    EXPECT_FALSE(vm->customChartSpec().has_value());
    EXPECT_TRUE(vm->customChartPromptController()->text().isEmpty());
    EXPECT_TRUE(vm->customChartData().empty());
    // Without a spec the display map is entirely empty, not a map with empty lists.
    EXPECT_TRUE(vm->customChart().isEmpty());
}

// Runs the answers one after another on the same view model, which also shows that one outcome
// does not leak into the next.
TEST_F(StatisticsCustomChartTest, EachOutcomeShowsItsErrorAndKeepsOrRemovesTheChart) {
    auto vm = open();
    const QString unusable = u"Die KI-Antwort war nicht verwertbar — bitte noch einmal versuchen."_qs;
    const QString failed = u"Das Chart konnte nicht erstellt werden — bitte später erneut versuchen."_qs;
    struct Case {
        const char* what;
        int status;
        Json answer;
        QString error;
        bool chartStays;
    };
    // chartStays is false only for well-formed refusals. A refusal whose reason is not text counts
    // as a failed call and therefore keeps the chart.
    for (const Case& c : std::vector<Case>{
             {"dimension outside the source", 200, {{"spec", {{"source", "patients"}, {"dimension", "therapist"}}}}, unusable, true},
             {"no spec object", 200, {{"spec", "patients"}}, unusable, true},
             {"unsupported false without spec", 200, {{"unsupported", false}}, unusable, true},
             {"function fails", 500, {{"error", "provider_failed"}}, failed, true},
             {"reason not text", 200, {{"unsupported", true}, {"reason", 5}}, failed, true},
             {"blank reason", 200, {{"unsupported", true}, {"reason", "   "}},
              u"Dazu lässt sich aus den Praxisdaten kein Chart bauen — bitte anders formulieren."_qs, false},
             {"reason", 200, {{"unsupported", true}, {"reason", "  Dazu fehlen Termine.  "}}, u"Dazu fehlen Termine."_qs, false},
         }) {
        SCOPED_TRACE(c.what);
        // Each case starts from a valid chart without an error; otherwise a kept chart could not
        // be told from one that never existed.
        ask(*vm, script(200, kGenderSpec));
        ASSERT_TRUE(vm->customChartSpec().has_value());
        ASSERT_FALSE(vm->customChartError().has_value());
        ask(*vm, script(c.status, c.answer));
        // The placeholder makes a missing error show up as a readable mismatch.
        EXPECT_EQ(vm->customChartError().value_or(u"(none)"_qs), c.error);
        EXPECT_EQ(vm->customChartSpec().has_value(), c.chartStays);
        // A new request clears the error card before it is answered.
        vm->customChartPromptController()->setText(script(200, kGenderSpec));
        vm->generateCustomChart();
        EXPECT_FALSE(vm->customChartError().has_value());
        // Lets the request finish before the next case, since a question asked while one is
        // running would be ignored.
        ASSERT_TRUE(spinUntil([&] { return !vm->isGeneratingCustomChart(); }));
    }
}

// Calls the function directly as a receptionist, without a view model, so the refusal tested here
// comes from the backend side and not from canSeeFinance().
TEST_F(StatisticsCustomChartTest, TheStandInRefusesWithoutTheRightToFinanceFigures) {
    const QString email = test::addPracticeUser(remote->officeId, u"receptionist"_qs);
    test::TestClient receptionist = test::signedIn(email);
    const BackendException e = test::backendFailure([&] {
        await(invokeFunction(*receptionist, u"generate_chart_spec"_qs, Json{{"prompt", "Wie viele Patienten sind über 30?"}}));
    });
    EXPECT_EQ(e.status, 403);
}

}  // namespace
}  // namespace halvex
