// One message to one patient through the stand-in: a template of the device's cache, rendered with the
// practice's name, sent by "send_selection_email" to the patient who unsubscribed from newsletters,
// and the mail in the stand-in's outbox.
#include "ui/office/screens/patients/detail/sendmessage/send_message_view_model.h"

#include "data/database/daos/email_template_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/backend/functions_client.h"
#include "data/services/office/local_office_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/recording_toasts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Runs the whole path: the patient is created in the backend, template and practice name come from
// a local database through observed streams, and the mail is read back by the patient's address.
// The message body is thus checked after it has passed through the backend function, not just in
// the view model.
TEST(SendMessageITest, ATemplatedMessageReachesTheOutboxAndThePageCloses) {
    const Practice practice = createPractice(u"Physio Nordufer"_qs);
    TestClient device = signedIn(practice.adminEmail);
    // A fresh address per run, because the mail is looked up by address at the end and an older
    // one must not be found.
    const QString email = uniqueEmail(u"patientin"_qs);
    // The row opts out of newsletters, so the mail arrives just when the request overrides that
    // setting.
    const Json patientRow = await(device->from(u"patient"_qs)
                                      .insert({{"office_id", practice.officeId},
                                               {"first_name", "Ida"},
                                               {"last_name", "Brandt"},
                                               {"gender", "female"},
                                               {"email", email.toStdString()},
                                               {"newsletter_enabled", false}})
                                      .select()
                                      .single()
                                      .rows());
    // This copy carries no address. The request names the patient by id, so the backend has to
    // take the address from its own row.
    Patient patient;
    patient.id = patientRow["id"].get<qint64>();
    patient.firstName = u"Ida"_qs;
    patient.lastName = u"Brandt"_qs;
    patient.gender = u"female"_qs;

    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice fixed;
    fixed.id = practice.officeId;
    // Captures the local service by reference; it is declared before the services that use the
    // lookup and therefore outlives them.
    std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [&]() -> OfficeService& { return fixed; }};
    UniversalOneToManyService children{*device, lookup};
    registerSyncTables(entities, links, children, *local.db);
    LocalOfficeService office([id = practice.officeId]() -> QCoro::Task<qint64> { co_return id; }, *device,
                              local.db->officeDao());
    Office row;
    row.id = practice.officeId;
    // The blanks around the name are deliberate: the checks below expect the trimmed form.
    row.name = u" Physio Nordufer "_qs;
    await(local.db->officeDao().insertOrUpdate(row));
    // The placeholders cover the practice name, the salutation, which depends on the gender, and
    // the first name.
    await(local.db->emailTemplateDao().insertOrUpdate(
        EmailTemplate{.id = 1, .officeId = practice.officeId, .identifier = u"eigene_1"_qs,
                      .title = u"Gruß aus der {{praxis_name}}"_qs, .body = u"{{anrede_lieb}} {{patient_vorname}}, bis Montag!"_qs}));

    RecordingToasts toasts;
    SendMessageViewModel vm({.patient = patient},
                            {.templates = entities.observe<EmailTemplate>(),
                             .office = office.observeOffice(),
                             .call = [&](QString name, Json body) { return invokeFunction(*device, std::move(name), std::move(body)); },
                             .toast = &toasts});
    // Both streams must have delivered first. A template is rendered with the practice name known
    // at that moment, so applying it earlier would give a subject without the name.
    ASSERT_TRUE(spinUntil([&] { return vm.state().hasTemplates() && vm.state().practiceName == u"Physio Nordufer"_qs; }, 5000));
    vm.applyTemplate(0);
    EXPECT_EQ(vm.subject()->text(), u"Gruß aus der Physio Nordufer"_qs);
    // The spy has to exist before the send, since it records just the signals emitted after its
    // creation.
    QSignalSpy closed(&vm, &SendMessageViewModel::closeRequested);
    // Awaiting the send means that the toast, the close request and the reset of the sending flag
    // can be checked without further spinning.
    await(vm.sendNow());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Nachricht wurde gesendet."_qs));
    EXPECT_FALSE(vm.state().sending);

    const Json mail = latestMail(email);
    // Stops here when no mail is found; indexing into something other than an object would fail
    // with a less helpful message.
    ASSERT_TRUE(mail.is_object()) << mail.dump();
    EXPECT_EQ(mail["subject"], "Gruß aus der Physio Nordufer");
    // "Liebe" follows from the patient's gender "female".
    EXPECT_EQ(mail["body"], "Liebe Ida, bis Montag!");
    vm.dispose();
}

}  // namespace
}  // namespace halvex
