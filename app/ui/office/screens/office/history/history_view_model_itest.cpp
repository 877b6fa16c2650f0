// The history against the backend stand-in: the audit trigger names the acting person and the source
// from the request's x-actor headers, the view shows the deciphered entries as its sentences, and the
// log is read only by holders of the right to see the history.
#include "data/crypto/field_crypto.h"
#include "data/services/audit_log/audit_service.h"
#include "stand_in.h"
#include "test_support/test_util.h"
#include "ui/office/screens/office/history/history_view_model.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

std::unique_ptr<HistoryViewModel> historyOf(AuditService& audit, QString table = {}, qint64 record = 0) {
    HistoryViewModel::Dependencies d;
    d.fetchPage = [&audit](int offset, std::optional<qint64> id, std::optional<QString> t) {
        return audit.fetchPage(offset, id, t);
    };
    auto vm = std::make_unique<HistoryViewModel>(std::move(d));
    vm->setTableName(table);
    vm->setRecordId(record);
    vm->start(nullptr);
    EXPECT_TRUE(spinUntil([&] { return !vm->loading(); }, 10000));
    return vm;
}

TEST(HistoryITest, TheActorFromTheHeadersAndTheRightToReadTheLog) {
    const Practice practice = createPractice(u"Praxis Historie"_qs);
    const QString therapistEmail = addPracticeUser(practice.officeId, u"therapist"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    const FieldCrypto& crypto = FieldCrypto::instance();
    const qint64 id = addPatientRow(*admin, practice.officeId, "Erika", "Musterfrau");

    // On the shared device a therapist acts; the request names her and the questionnaire.
    TestClient shared = signedIn(practice.adminEmail);
    shared->setHeaderProvider([] {
        return HeaderList{{"x-actor-name-b64", QByteArray("Lena Schröder").toBase64()}, {"x-actor-role", "therapist"}};
    });
    await((*shared)
              .from(u"patient"_qs)
              .update(crypto.encryptFieldUpdate(u"patient", {{"last_name", "Mustermann"}}))
              .eq(u"id"_qs, id)
              .header("x-actor-source", "questionnaire")
              .execute());

    AuditServiceImpl adminLog(*admin);
    auto vm = historyOf(adminLog, u"patient"_qs, id);
    ASSERT_GE(vm->rows().size(), 2);
    const QVariantMap newest = vm->rows()[0].toMap();
    EXPECT_EQ(newest[u"sentence"_qs].toString(), u"Lena Schröder hat Patient Erika Mustermann geändert (über Fragebogen)"_qs);
    EXPECT_EQ(newest[u"lines"_qs].toList()[0].toMap()[u"text"_qs].toString(), u"Nachname: Musterfrau → Mustermann"_qs);
    EXPECT_FALSE(newest[u"opens"_qs].toBool());
    const QString practiceWide = historyOf(adminLog)->rows()[0].toMap()[u"sentence"_qs].toString();
    EXPECT_EQ(practiceWide, newest[u"sentence"_qs].toString());

    // A therapist holds no right to the history by default; the practice's override grants it.
    TestClient therapist = signedIn(therapistEmail);
    AuditServiceImpl therapistLog(*therapist);
    EXPECT_TRUE(historyOf(therapistLog)->showEmpty());
    StandIn::instance().psql(u"UPDATE public.office SET role_permissions = '{\"therapist\": {\"view_history\": true}}' "
                             "WHERE id = %1"_qs.arg(practice.officeId));
    EXPECT_FALSE(historyOf(therapistLog)->showEmpty());
}

}  // namespace
}  // namespace halvex
