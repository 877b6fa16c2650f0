// The e-mail to a statistics selection against the stand-in's selection mail function: one call for
// the whole selection, the answer's counts in the toast, and the limits the backend keeps.
#include "ui/office/screens/statistics/selectionemail/selection_email_view_model.h"

#include "data/services/backend/functions_client.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

namespace halvex {
namespace {

using namespace halvex::test;

class SelectionEmailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The practice has to exist first, since the admin signs in with its address.
        practice = new Practice(createPractice(u"Praxis Serienmail"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
        stranger = new Practice(createPractice(u"Praxis Nebenan"_qs));
    }
    static void TearDownTestSuite() {
        delete stranger;
        delete admin;
        delete practice;
    }
    // Without an address the email key is left out of the row altogether. The defaults describe a
    // patient who accepts mail and gets no post.
    static qint64 addPatient(qint64 office, const char* first, std::optional<QString> email, bool newsletter = true, bool postal = false) {
        Json row{{"first_name", first}, {"last_name", "Auswahl"}, {"newsletter_enabled", newsletter}, {"postal_dispatch", postal}};
        if (email) row["email"] = email->toStdString();
        return insertEnciphered(office, "patient", row)["id"].get<qint64>();
    }
    std::unique_ptr<SelectionEmailViewModel> open(std::vector<qint64> ids) {
        SelectionEmailViewModel::Dependencies deps;
        // The lambda reads the static admin when it runs, so calls must finish before the suite is
        // torn down.
        deps.call = [](QString name, Json body) { return invokeFunction(**admin, std::move(name), std::move(body)); };
        // The view model gets a bare pointer to the fixture's recorder. The tests hold the view
        // model in a local variable, which is destroyed before the fixture.
        deps.toast = &toasts;
        SelectionEmailRouteArgs args{.recipientPatientIds = ids,
                                     .recipientCount = qint64(ids.size()),
                                     .ageGroupText = u"Alle"_qs,
                                     .genderText = u"Weiblich"_qs,
                                     .timeRangeText = u"Letzte 30 Tage"_qs};
        auto vm = std::make_unique<SelectionEmailViewModel>(std::move(args), std::move(deps));
        vm->attach(&page);
        return vm;
    }

    // One recorder collects the toasts of all view models a test opens; of() then picks them by
    // kind.
    RecordingToasts toasts;
    QObject page;
    static inline Practice* practice = nullptr;
    static inline Practice* stranger = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(SelectionEmailTest, OneCallMailsTheSelectionAndTheToastGivesTheCounts) {
    const QString lena = uniqueEmail(u"lena"_qs);
    // One patient for each outcome: Lena can be mailed, Ole has unsubscribed, Pia gets post
    // instead, and Rike has no address.
    const std::vector<qint64> ids{addPatient(practice->officeId, "Lena", lena),
                                  addPatient(practice->officeId, "Ole", uniqueEmail(u"ole"_qs), false),
                                  addPatient(practice->officeId, "Pia", uniqueEmail(u"pia"_qs), true, true),
                                  addPatient(practice->officeId, "Rike", std::nullopt)};
    auto vm = open(ids);
    vm->subjectController()->setText(u"  Neue Kurse  "_qs);
    vm->bodyController()->setText(u"Hallo {{patient_vorname}},\nab Mai gibt es Rückenkurse."_qs);
    // The send counts as a success although one recipient failed.
    EXPECT_TRUE(await(vm->sendNow()));
    // The four patients add up as 1 sent, 2 skipped and 1 failed. The summary is recorded under
    // the "error" kind.
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"E-Mails: 1 gesendet, 2 übersprungen (1 abbestellt, 1 Briefversand), 1 fehlgeschlagen."_qs});

    const Json mail = latestMail(lena);
    ASSERT_TRUE(mail.is_object()) << mail.dump();
    // The blanks typed around the subject are gone in the delivered mail.
    EXPECT_EQ(mail["subject"], "Neue Kurse");
    EXPECT_EQ(mail["body"], "Hallo Lena,\nab Mai gibt es Rückenkurse.");
    // Reads the stored row directly to show that the selection's gender label was kept with the
    // mail; psql ends its output with a newline, hence the trim.
    const QString context = StandIn::instance()
                                .psql(u"SELECT metadata->'selection_context'->>'gender_label' FROM public.sent_email "
                                      "WHERE patient_id = %1 AND template_identifier = 'selection'"_qs.arg(ids[0]))
                                .trimmed();
    EXPECT_EQ(context, u"Weiblich");
}

TEST_F(SelectionEmailTest, TheStandInRefusesPatientsOfAnotherPracticeAndTooManyRecipients) {
    const QString mine = uniqueEmail(u"eigen"_qs);
    // The other practice's patient is added by that practice's own admin.
    TestClient strangerAdmin = signedIn(stranger->adminEmail);
    const qint64 foreign = addPatientRow(*strangerAdmin, stranger->officeId, "Fremd", "Patient");
    auto vm = open({addPatient(practice->officeId, "Eigen", mine), foreign});
    vm->bodyController()->setText(u"Hallo"_qs);
    EXPECT_FALSE(await(vm->sendNow()));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"E-Mails konnten nicht gesendet werden."_qs});
    // The refusal covers the whole call: even the practice's own patient in the same selection
    // gets no mail.
    EXPECT_TRUE(latestMail(mine).is_null());
    // The sending flag has to fall after a failure as well.
    EXPECT_FALSE(vm->state().isSending);

    std::vector<qint64> many;
    // 501 ids, one more than the limit of 500 named in the toast.
    for (qint64 i = 1; i <= 501; ++i) many.push_back(i);
    auto big = open(many);
    big->bodyController()->setText(u"Hallo"_qs);
    EXPECT_FALSE(await(big->sendNow()));
    // This toast has its own kind, so the error from the first half of the test does not appear in
    // the list.
    EXPECT_EQ(toasts.of(u"blocked"_qs), QStringList{u"Zu viele Empfänger auf einmal (maximal 500) — bitte die Auswahl verkleinern."_qs});
}

}  // namespace
}  // namespace halvex
