#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_completeness_banner.h"

#include <gtest/gtest.h>

#include <map>

namespace halvex {
namespace {

using F = PrescriptionRequiredField;

// Deferred work run by hand: the frame callbacks on endFrame(), the timers on fire(). The queues are
// shared so a test still sees them once the card's state is gone.
struct ManualScheduler : BannerScheduler {
    struct Queues {
        std::vector<std::function<void()>> frame;
        std::map<int, std::pair<int, std::function<void()>>> timers;
        int next = 0;
    };
    std::shared_ptr<Queues> q = std::make_shared<Queues>();
    void afterFrame(std::function<void()> callback) override { q->frame.push_back(std::move(callback)); }
    int start(int ms, std::function<void()> callback) override {
        q->timers[++q->next] = {ms, std::move(callback)};
        return q->next;
    }
    void cancel(int id) override { q->timers.erase(id); }
};

void endFrame(ManualScheduler::Queues& q) {
    auto callbacks = std::move(q.frame);
    q.frame.clear();
    for (auto& c : callbacks) c();
}
void fire(ManualScheduler::Queues& q) {
    auto pending = std::move(q.timers);
    q.timers.clear();
    for (auto& [id, t] : pending) t.second();
}

PrescriptionCompletenessInput filledInput() {
    const QString x = u"x"_qs;
    return PrescriptionCompletenessInput{
        .hasScan = true, .date = Timestamp::localMidnight(QDate(2026, 3, 2)), .numberOfAppointments = 6,
        .birthDate = Timestamp::localMidnight(QDate(1980, 1, 1)), .insuranceType = InsuranceType::private_,
        .insuranceCompany = x, .diagnosis = x, .firstName = x, .lastName = x, .patientStreet = x,
        .patientHouseNumber = x, .patientZipCode = x, .patientCity = x, .doctor = x, .officePhone = x,
        .officeStreet = x, .officeHouseNumber = x, .officeZipCode = x, .officeCity = x};
}

TEST(PrescriptionCompletenessBannerTest, RingCountChipsAndTheManualAction) {
    PrescriptionCompletenessInput in = filledInput();
    CompletenessSummary all = completenessSummary(in);
    EXPECT_TRUE(all.complete());
    EXPECT_EQ(all.entries.size(), 12u);
    EXPECT_EQ(all.ringValue(), 1.0);
    EXPECT_EQ(all.percentText(), u"100%"_qs);
    EXPECT_FALSE(all.offersManualCompletion(false));

    in.diagnosis = u"  "_qs;  // blank counts as missing
    const CompletenessSummary one = completenessSummary(in);
    ASSERT_EQ(one.missing.size(), 1u);
    EXPECT_EQ(one.percentText(), u"92%"_qs);  // 11 of 12
    EXPECT_EQ(one.missing[0].label, u"Befund"_qs);
    EXPECT_EQ(one.missing[0].focusTarget, u"diagnosis"_qs);
    EXPECT_EQ(requiredFieldChipTooltip(F::diagnosis), u"„Befund“ fehlt noch — tippen, um das Feld auszufüllen."_qs);
    EXPECT_TRUE(one.offersManualCompletion(false));
    EXPECT_FALSE(one.offersManualCompletion(true));  // hidden in edit mode

    in = filledInput();
    in.hasScan = false;
    const CompletenessSummary scanOnly = completenessSummary(in);
    EXPECT_FALSE(scanOnly.offersManualCompletion(false));  // scanning is the only way left
    EXPECT_EQ(scanOnly.missing[0].focusTarget, QString());
    EXPECT_EQ(requiredFieldChipTooltip(F::scan),
              u"Das Rezept wurde noch nicht gescannt — tippen, um es jetzt zu scannen."_qs);

    // Statutory: 17 entries; the indication key stands in for the ICD-10 code.
    in = filledInput();
    in.insuranceType = InsuranceType::law;
    in.isGkv = true;
    in.indicationKey = u"WS1a"_qs;
    const CompletenessSummary gkv = completenessSummary(in);
    EXPECT_EQ(gkv.entries.size(), 17u);
    std::vector<F> missing;
    for (const auto& e : gkv.missing) missing.push_back(e.field);
    EXPECT_EQ(missing, (std::vector<F>{F::gkvPrescriptionCategory, F::gkvCoPayment, F::gkvBsnr, F::gkvLanr}));
    in.insuranceType = InsuranceType::selfPayer;
    in.isGkv = false;
    EXPECT_EQ(completenessSummary(in).entries.size(), 11u);
}

// Each row: what the card is built with, the deferred work that runs next, and the phase after it.
TEST(PrescriptionCompletenessBannerTest, FadeStatesAsATable) {
    enum Step { Build, EndFrame, FireTimer, FadeEnds };
    struct Row {
        Step step;
        bool complete = false, editing = false;
        QString phase;
        bool timer = false;
    };
    const std::vector<Row> rows = {
        {Build, true, false, u"neverIncomplete"_qs, false},
        {EndFrame, false, false, u"neverIncomplete"_qs, false},  // complete from the start: nothing scheduled
        {Build, false, false, u"incomplete"_qs, false},
        {Build, true, true, u"completeEditing"_qs, false},  // filled while editing: green, stays
        {Build, true, true, u"completeEditing"_qs, false},
        {Build, true, false, u"waiting"_qs, false},  // edit mode ended: the wait starts after the frame
        {EndFrame, false, false, u"waiting"_qs, true},
        {Build, true, true, u"completeEditing"_qs, false},  // editing again cancels the wait
        {Build, true, false, u"waiting"_qs, false},
        {EndFrame, false, false, u"waiting"_qs, true},
        {FireTimer, false, false, u"fading"_qs, false},
        {Build, false, false, u"incomplete"_qs, false},  // emptied while fading: red at once
        {Build, true, false, u"waiting"_qs, false},
        {EndFrame, false, false, u"waiting"_qs, true},
        {FireTimer, false, false, u"fading"_qs, false},
        {FadeEnds, false, false, u"collapsed"_qs, false},
        {Build, true, false, u"collapsed"_qs, false},  // stays collapsed
        {EndFrame, false, false, u"collapsed"_qs, false},
        {Build, false, true, u"incomplete"_qs, false},  // incomplete again: back from collapsed
    };
    auto scheduler = std::make_unique<ManualScheduler>();
    ManualScheduler::Queues& clock = *scheduler->q;
    CompletenessBannerState state(std::move(scheduler));
    int i = 0;
    for (const Row& r : rows) {
        switch (r.step) {
        case Build: state.evaluate(r.complete, r.editing); break;
        case EndFrame: endFrame(clock); break;
        case FireTimer:
            ASSERT_EQ(clock.timers.size(), 1u);
            EXPECT_EQ(clock.timers.begin()->second.first, 2000);
            fire(clock);
            break;
        case FadeEnds: state.fadeFinished(); break;
        }
        EXPECT_EQ(state.phase(), r.phase) << "row " << i;
        EXPECT_EQ(state.timerRunning(), r.timer) << "row " << i;
        ++i;
    }
}

TEST(PrescriptionCompletenessBannerTest, EditingWithinTheFrameKeepsTheTimerOffAndDisposingCancelsIt) {
    auto scheduler = std::make_unique<ManualScheduler>();
    const std::shared_ptr<ManualScheduler::Queues> clock = scheduler->q;
    {
        CompletenessBannerState state(std::move(scheduler));
        state.evaluate(false, false);
        state.evaluate(true, false);
        state.evaluate(true, true);  // before the frame ended
        endFrame(*clock);
        EXPECT_FALSE(state.timerRunning());
        EXPECT_EQ(state.phase(), u"completeEditing"_qs);
        state.evaluate(true, false);
        endFrame(*clock);
        EXPECT_TRUE(state.timerRunning());
        EXPECT_EQ(clock->timers.size(), 1u);
        // Scheduled again, then gone before the frame ends.
        state.evaluate(false, false);
        state.evaluate(true, false);
        EXPECT_EQ(clock->frame.size(), 1u);
    }
    EXPECT_TRUE(clock->timers.empty());
    endFrame(*clock);  // the frame callback of a state that is gone does nothing
    EXPECT_TRUE(clock->timers.empty());
}

}  // namespace
}  // namespace halvex
