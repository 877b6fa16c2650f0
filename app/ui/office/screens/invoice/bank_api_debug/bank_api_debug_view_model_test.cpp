// The bank test page's view model with scripted answers of the practice and the bank test service:
// the sample or the stored answer on opening, a late stored answer replacing typed text, the three
// JSON checks, the two independent writes and their toasts.
#include "ui/office/screens/invoice/bank_api_debug/bank_api_debug_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QTime>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Answers held until released, so that the view model's states in between can be read.
struct Script {
    RecordingToasts toasts;
    QObject screen;
    std::optional<BankApiDummy> stored;
    // When false, officeId throws, which sends init() down its failure path.
    bool officeKnown = true;
    // Shared by loads and writes; the two hold flags choose which calls wait here. One add()
    // releases those waiting at that moment.
    Stream<bool> gate;
    bool holdLoad = false, holdWrites = false;
    std::vector<Json> saved;
    int fetches = 0;
    std::optional<QString> saveError, fetchError;
    bool throwNoStdException = false;  // both writes throw something that is no std::exception

    // The functions keep pointers to this script and its toasts, so it must outlive the view
    // models. The tests declare it first, which destroys it last.
    BankApiDebugViewModel::Dependencies deps() {
        return {.officeId = [this]() -> QCoro::Task<qint64> {
                    if (!officeKnown) throw std::runtime_error("no practice record");
                    co_return 42;
                },
                .loadLatestDummy = [this](qint64 id) -> QCoro::Task<std::optional<BankApiDummy>> {
                    EXPECT_EQ(id, 42);
                    std::optional<BankApiDummy> answer = stored;  // as stored when asked
                    if (holdLoad) co_await gate.first();
                    co_return answer;
                },
                .saveDummy = [this](qint64, Json list) -> QCoro::Task<void> {
                    if (holdWrites) co_await gate.first();
                    // An int passes by any handler for std::exception and is caught by catch (...)
                    // alone.
                    if (throwNoStdException) throw 7;
                    if (saveError) throw std::runtime_error(saveError->toStdString());
                    // Reached only when no failure is scripted, so the list holds successful
                    // stores and nothing else.
                    saved.push_back(std::move(list));
                },
                .triggerFetch = [this](qint64) -> QCoro::Task<BankFetchSummary> {
                    // Counted before the gate and the failures, so a call that is held or fails
                    // counts as well.
                    ++fetches;
                    if (holdWrites) co_await gate.first();
                    if (throwNoStdException) throw 7;
                    if (fetchError) throw std::runtime_error(fetchError->toStdString());
                    co_return BankFetchSummary{.inserted = 2, .skipped = 1, .total = 3};
                },
                .toast = &toasts};
    }
    std::unique_ptr<BankApiDebugViewModel> open() {
        // The constructor already starts the load, before a context is attached. That is early
        // enough, because init() shows no toast.
        auto vm = std::make_unique<BankApiDebugViewModel>(deps());
        vm->attachContext(&screen);
        return vm;
    }
};

TEST(BankApiDebugViewModelTest, OpensWithTheSampleOrTheStoredAnswer) {
    Script s;
    auto empty = s.open();
    await(empty->loaded());
    EXPECT_EQ(empty->payloadController()->text(), bankApiSampleAnswer());
    EXPECT_FALSE(empty->state().lastSavedAt);
    EXPECT_EQ(empty->state().lastSavedText(), QString());
    // Keys keep the order in which they were added: id before betrag here, betrag before id in the
    // stored answer below. Sorted keys would fail one of the two checks.
    EXPECT_TRUE(bankApiSampleAnswer().startsWith(u"[\n  {\n    \"id\": \"00000000-0000-0000-0000-000000000001\",\n    \"betrag\": 50.0,"_qs));

    s.stored = BankApiDummy{.payload = Json::parse(R"([{"betrag":12.5,"id":"a"}])"),
                            .savedAt = Timestamp::localFromParts(QDate(2026, 3, 11), QTime(8, 5))};
    auto stored = s.open();
    await(stored->loaded());
    EXPECT_EQ(stored->payloadController()->text(), u"[\n  {\n    \"betrag\": 12.5,\n    \"id\": \"a\"\n  }\n]"_qs);
    EXPECT_EQ(stored->state().lastSavedText(), u"Zuletzt gespeichert: 11.03.2026 08:05"_qs);
}

TEST(BankApiDebugViewModelTest, ALateStoredAnswerReplacesTypedTextTheSampleNever) {
    Script s;
    // Keeps both loads open, so that text can be typed before they end.
    s.holdLoad = true;
    auto typedNoStored = s.open();
    typedNoStored->payloadController()->setText(u"[1]"_qs);
    // Set after the first view model has asked and before the second does. The first therefore
    // gets no stored answer and the second gets the list with 7, though both are released
    // together.
    s.stored = BankApiDummy{.payload = Json::array({7}), .savedAt = Timestamp::localFromParts(QDate(2026, 3, 11))};
    auto typedStored = s.open();
    typedStored->payloadController()->setText(u"[1]"_qs);
    s.gate.add(true);
    await(typedNoStored->loaded());
    await(typedStored->loaded());
    // Nothing was stored and the editor is not blank, so the sample is left out.
    EXPECT_EQ(typedNoStored->payloadController()->text(), u"[1]"_qs);
    EXPECT_EQ(typedStored->payloadController()->text(), u"[\n  7\n]"_qs);
}

TEST(BankApiDebugViewModelTest, SaveChecksTheJsonAndStoresEachListAsANewAnswer) {
    Script s;
    auto vm = s.open();
    await(vm->loaded());
    // The first text fails to parse and the second parses to null, which gives one message for
    // both. The last two are valid JSON but no list.
    const std::pair<const char*, const char*> refused[] = {
        {"{kaputt", "Ungültiges JSON."},
        {"null", "Ungültiges JSON."},
        {"{\"id\": 1}", "JSON muss eine Liste von Transaktionen sein."},
        {"17", "JSON muss eine Liste von Transaktionen sein."}};
    for (const auto& c : refused) {
        vm->payloadController()->setText(QString::fromUtf8(c.first));
        await(vm->save());
        EXPECT_EQ(s.toasts.of(u"error"_qs).last(), QString::fromUtf8(c.second)) << c.first;
    }
    // All four were turned away before the service was called.
    EXPECT_TRUE(s.saved.empty());

    // The smallest text that passes the checks: a list without transactions.
    vm->payloadController()->setText(u"[]"_qs);
    await(vm->save());
    vm->payloadController()->setText(u"[{\"id\": \"x\", \"betrag\": 5.0}]"_qs);
    await(vm->save());
    ASSERT_EQ(s.saved.size(), 2u);
    EXPECT_EQ(s.saved[0], Json::array());
    // The list goes out as typed: id stays ahead of betrag, and 5.0 is not shortened to 5.
    EXPECT_EQ(s.saved[1].dump(), R"([{"id":"x","betrag":5.0}])");
    EXPECT_TRUE(vm->state().lastSavedAt);
    EXPECT_EQ(s.toasts.of(u"info"_qs), QStringList(2, u"Dummy-Response gespeichert."_qs));

    // A failed store keeps the last time.
    const auto before = vm->state().lastSavedAt;
    s.saveError = u"forbidden"_qs;
    // The editor still holds the last valid list, so this attempt passes the JSON checks and fails
    // in the service.
    await(vm->save());
    EXPECT_EQ(s.toasts.of(u"error"_qs).last(), u"Speichern fehlgeschlagen: forbidden"_qs);
    EXPECT_EQ(vm->state().lastSavedAt, before);
    EXPECT_FALSE(vm->state().isSaving);
}

TEST(BankApiDebugViewModelTest, SaveAndFetchRunIndependentlyButNeitherTwice) {
    Script s;
    auto vm = s.open();
    await(vm->loaded());
    s.holdWrites = true;
    // Each task runs at once up to the gate, so both flags are already set when the calls return.
    auto saving = vm->save();
    auto fetching = vm->fetch();
    EXPECT_TRUE(vm->state().isSaving);
    EXPECT_TRUE(vm->state().isTriggering);
    // The gate is still closed: a second fetch that reached the service would wait there and this
    // line would not return.
    await(vm->fetch());  // a second fetch does nothing
    EXPECT_EQ(s.fetches, 1);
    s.gate.add(true);
    // Flags and toasts change only after the gate, so both tasks are awaited to their end before
    // the checks.
    await(std::move(saving));
    await(std::move(fetching));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_FALSE(vm->state().isTriggering);
    EXPECT_EQ(s.toasts.of(u"info"_qs), (QStringList{u"Dummy-Response gespeichert."_qs, u"Import: 2 neu, 1 übersprungen (gesamt 3)."_qs}));

    s.holdWrites = false;
    s.fetchError = u"bank_api_not_configured"_qs;
    await(vm->fetch());
    EXPECT_EQ(s.toasts.of(u"error"_qs), QStringList{u"Abruf fehlgeschlagen: bank_api_not_configured"_qs});
}

// Whatever a write throws, its flag is cleared and its toast shown.
TEST(BankApiDebugViewModelTest, AFailureThatIsNoStdExceptionEndsTheWriteToo) {
    Script s;
    auto vm = s.open();
    await(vm->loaded());
    s.throwNoStdException = true;
    // The sample from opening is a valid list, so the save reaches the throwing service without
    // any text being typed.
    await(vm->save());
    await(vm->fetch());
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_FALSE(vm->state().isTriggering);
    EXPECT_EQ(s.toasts.of(u"error"_qs), (QStringList{u"Speichern fehlgeschlagen: unbekannter Fehler"_qs,
                                                     u"Abruf fehlgeschlagen: unbekannter Fehler"_qs}));
}

TEST(BankApiDebugViewModelTest, WithoutThePracticeBothActionsRefuse) {
    Script s;
    s.officeKnown = false;
    auto vm = s.open();
    await(vm->loaded());
    EXPECT_FALSE(vm->officeId());
    // The failed load returns before the step that would fill in the sample.
    EXPECT_EQ(vm->payloadController()->text(), QString());
    await(vm->fetch());
    // The practice is checked before the text; otherwise the empty editor would give "Ungültiges
    // JSON." here.
    await(vm->save());
    EXPECT_EQ(s.toasts.of(u"error"_qs), QStringList(2, u"Praxis noch nicht geladen."_qs));
    EXPECT_FALSE(vm->state().isTriggering);
    EXPECT_EQ(s.fetches, 0);
}

}  // namespace
}  // namespace halvex
