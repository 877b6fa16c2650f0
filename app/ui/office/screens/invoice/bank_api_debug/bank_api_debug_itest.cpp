// The bank test page at the stand-in: each store is a new row, the newest is loaded on opening, only
// test practices keep answers, and the fetch imports the stored answer.
#include "ui/office/screens/invoice/bank_api_debug/bank_api_debug_view_model.h"

#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

BankApiDebugViewModel::Dependencies depsFor(BankApiDebugService& service, qint64 officeId, ToastService* toasts) {
    return {.officeId = [officeId]() -> QCoro::Task<qint64> { co_return officeId; },
            .loadLatestDummy = [&service](qint64 id) { return service.loadLatestDummy(id); },
            .saveDummy = [&service](qint64 id, Json list) { return service.saveDummy(id, std::move(list)); },
            .triggerFetch = [&service](qint64 id) { return service.triggerFetch(id); },
            .toast = toasts};
}

TEST(BankApiDebugITest, StoresEachAnswerLoadsTheNewestAndFetchesIt) {
    const Practice practice = createPractice(u"Testpraxis Bankabruf"_qs);
    const QString office = QString::number(practice.officeId);
    TestClient admin = signedIn(practice.adminEmail);
    BankApiDebugService service(*admin);
    RecordingToasts toasts;
    QObject screen;

    // Not a test practice: the backend refuses to store.
    {
        BankApiDebugViewModel vm(depsFor(service, practice.officeId, &toasts));
        vm.attachContext(&screen);
        await(vm.loaded());
        await(vm.save());
        ASSERT_EQ(toasts.of(u"error"_qs).size(), 1);
        EXPECT_TRUE(toasts.of(u"error"_qs)[0].startsWith(u"Speichern fehlgeschlagen: "_qs));
    }
    StandIn::instance().psql(u"UPDATE public.office SET is_test_practice = true WHERE id = "_qs + office);
    BankApiDebugViewModel vm(depsFor(service, practice.officeId, &toasts));
    vm.attachContext(&screen);
    await(vm.loaded());
    EXPECT_EQ(vm.payloadController()->text(), bankApiSampleAnswer());
    await(vm.save());
    vm.payloadController()->setText(u"[{\"id\": \"b2\", \"betrag\": 80.0, \"verwendungszweck\": \"Rechnung\", \"hash\": \"h2\"}]"_qs);
    await(vm.save());
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.bank_api_dummy_response WHERE office_id = "_qs + office), u"2"_qs);

    BankApiDebugViewModel reopened(depsFor(service, practice.officeId, &toasts));
    reopened.attachContext(&screen);
    await(reopened.loaded());
    // As the backend keeps it (jsonb orders an object's keys by length), two blanks per level.
    EXPECT_EQ(reopened.payloadController()->text().toStdString(),
              "[\n  {\n    \"id\": \"b2\",\n    \"hash\": \"h2\",\n    \"betrag\": 80.0,\n    \"verwendungszweck\": \"Rechnung\"\n  }\n]");
    EXPECT_TRUE(reopened.state().lastSavedAt);

    await(reopened.fetch());
    await(reopened.fetch());
    EXPECT_EQ(toasts.of(u"info"_qs).mid(2), (QStringList{u"Import: 1 neu, 0 übersprungen (gesamt 1)."_qs,
                                                         u"Import: 0 neu, 1 übersprungen (gesamt 1)."_qs}));
    // A connected bank account: the stored answer is not used.
    StandIn::instance().psql(u"UPDATE public.office SET bank_connection_status = 'connected' WHERE id = "_qs + office);
    await(reopened.fetch());
    EXPECT_TRUE(toasts.of(u"error"_qs).last().startsWith(u"Abruf fehlgeschlagen: "_qs));
}

}  // namespace
}  // namespace halvex
