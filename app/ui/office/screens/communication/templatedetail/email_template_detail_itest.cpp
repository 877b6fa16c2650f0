// The template editor against the stand-in over a real encrypted cache: a first save adds the practice's
// row under the built-in identifier (or the title's slug), a later one updates that row, HTML is stored
// as the sanitiser leaves it, and the preview shows the practice's name and stored footer.
#include "ui/office/screens/communication/templatedetail/email_template_detail_view_model.h"

#include "data/database/daos/email_template_dao.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Queries the backend's database directly, past the client and its local cache, so the tests see
// what really arrived there.
QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// One signed-in device with its own local database. The order of the members matters: sync is
// built from client and local, so it must be declared after them and is destroyed before them.
struct TemplateDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;

    // Office and templates are loaded before an editor can open, so its lookups in the local
    // database find the rows the practice already has.
    explicit TemplateDevice(const QString& email) : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<EmailTemplate>()));
    }
    // Runs the event loop for 200 ms while the members still exist, which gives pending work time
    // to end before they are destroyed.
    ~TemplateDevice() { spinFor(200); }

    // The functions handed over capture this device and its DAO, so the view model must not
    // outlive the device. Lookups go to the local database, adding and updating through the sync
    // layer.
    std::unique_ptr<EmailTemplateDetailViewModel> open(const QString& title, const QString& text) {
        auto* dao = &local.db->emailTemplateDao();
        auto vm = std::make_unique<EmailTemplateDetailViewModel>(
            EmailTemplateDetailRouteArgs{.title = title, .defaultText = text},
            EmailTemplateDetailViewModel::Dependencies{
                .getOffice = [this] { return sync.office.getOffice(); },
                .getOfficeId = [this] { return sync.office.getOfficeId(); },
                .getByIdentifier = [dao](qint64 officeId, QString identifier) { return dao->getByIdentifier(officeId, identifier); },
                .add = [this](EmailTemplate t) { return sync.entities.add(std::move(t)); },
                .update = [this](EmailTemplate t, EmailTemplate base) {
                    return updateChecked(sync.entities, std::move(t), std::move(base));
                },
                .toast = &toasts});
        vm->attach(&screen);
        return vm;
    }
    QString lastToast() const { return toasts.shown.empty() ? QString() : toasts.shown.back().kind + u": "_qs + toasts.shown.back().message; }
};

// Joins the number of undeleted rows and their titles, as in "1|Geburtstagsgruß", so one
// comparison catches a duplicate row and a wrong title. Without a row coalesce turns the null
// title into an empty text and the result is "0|".
QString stored(qint64 officeId, const char* identifier) {
    return sql(u"SELECT count(*) || '|' || coalesce(string_agg(title, ','), '') FROM public.email_templates WHERE office_id = %1 AND identifier = '%2' AND NOT deleted"_qs
                   .arg(officeId)
                   .arg(QString::fromLatin1(identifier)));
}

TEST(EmailTemplateDetailItest, SavingAddsThenUpdatesThePracticesRowUnderItsIdentifier) {
    const Practice practice = createPractice(u"Physio Lindenhof"_qs);
    // Must run before the device is created, since its constructor loads the office and with it
    // this footer.
    sql(u"UPDATE public.office SET email_footer_html = '<p>{{praxis_name}} · Lindenweg 3</p>' WHERE id = %1"_qs.arg(practice.officeId));
    TemplateDevice d(practice.adminEmail);

    auto first = d.open(u"Geburtstagsgruß"_qs, u"Hallo {{patient_vorname}},\n\nalles Gute!"_qs);
    EXPECT_FALSE(first->state().isHtml());
    // The footer isn't there right after opening, so the test waits for it before it checks the
    // text with the practice's name filled in.
    ASSERT_TRUE(spinUntil([&] { return !first->previewFooterText().isEmpty(); }));
    EXPECT_TRUE(first->previewFooterText().contains(u"Physio Lindenhof · Lindenweg 3"_qs));
    first->body()->setText(u"  Hallo {{patient_vorname}}, alles Gute von {{praxis_name}}!  "_qs);
    // The preview puts a sample first name and the loaded practice name in place of the
    // placeholders.
    EXPECT_TRUE(first->previewBodyHtml().contains(u"Hallo Jonas, alles Gute von Physio Lindenhof!"_qs));
    EXPECT_TRUE(await(first->saveTemplate()));
    EXPECT_EQ(d.lastToast(), u"info: Vorlage gespeichert.");
    // The built-in title is stored under its fixed identifier and not under a slug of the title.
    EXPECT_EQ(stored(practice.officeId, "birthday"), u"1|Geburtstagsgruß");

    // The stored row is found and updated, trimmed; HTML without what the sanitiser takes out.
    auto second = d.open(u"Geburtstagsgruß"_qs, u"<p>Alles Gute</p>"_qs);
    // The row saved above is plain text, so HTML mode comes from the default text passed in here.
    EXPECT_TRUE(second->state().isHtml());
    second->body()->setText(u"<p onclick=\"x()\">Alles Gute</p><script>alert(1)</script>"_qs);
    EXPECT_FALSE(second->previewBodyHtml().contains(u"script"_qs));
    EXPECT_TRUE(await(second->saveTemplate()));
    // Still one row: the second save changed the first row and added none.
    EXPECT_EQ(stored(practice.officeId, "birthday"), u"1|Geburtstagsgruß");
    // Reads the local row for the body, since stored() returns only count and title. Both the
    // onclick attribute and the script must be gone from it.
    const auto row = await(d.local.db->emailTemplateDao().getByIdentifier(practice.officeId, u"birthday"_qs));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->body, u"<p>Alles Gute</p>");

    // A title of the practice's own goes under its slug.
    auto own = d.open(u"Sommerpause 2026"_qs, QString());
    // A body of nothing but blanks doesn't keep the template from being saved.
    own->body()->setText(u"   "_qs);
    EXPECT_TRUE(await(own->saveTemplate()));
    // The slug is in lower case with an underscore for the blank: "Sommerpause 2026" becomes
    // "sommerpause_2026".
    EXPECT_EQ(stored(practice.officeId, "sommerpause_2026"), u"1|Sommerpause 2026");
    EXPECT_FALSE(own->state().isSaving);
}

TEST(EmailTemplateDetailItest, AFailedSaveKeepsTheTextAndTheEditorOpen) {
    const Practice practice = createPractice(u"Physio Abgelehnt"_qs);
    TemplateDevice d(practice.adminEmail);
    // The backend refuses every new template while the trigger stands.
    sql(uR"(CREATE OR REPLACE FUNCTION public.itest_refuse_template() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'XX001'; END $$;)"_qs);
    // The condition on office_id limits the refusal to this test's practice, so other practices in
    // the same database can still add templates.
    sql(u"CREATE TRIGGER itest_refuse_template BEFORE INSERT ON public.email_templates FOR EACH ROW WHEN (NEW.office_id = %1) "
        "EXECUTE FUNCTION public.itest_refuse_template();"_qs.arg(practice.officeId));
    auto vm = d.open(u"Rechnung"_qs, u"Ihre Rechnung"_qs);
    vm->body()->setText(u"Ihre neue Rechnung"_qs);
    // An EXPECT and not an ASSERT, because a failed ASSERT would leave the test before the trigger
    // is dropped.
    EXPECT_FALSE(await(vm->saveTemplate()));
    sql(u"DROP TRIGGER IF EXISTS itest_refuse_template ON public.email_templates;"_qs);
    EXPECT_EQ(d.lastToast(), u"error: Vorlage konnte nicht gespeichert werden.");
    // The typed text must survive the refusal, so that the user can try again without writing it
    // anew.
    EXPECT_EQ(vm->body()->text(), u"Ihre neue Rechnung");
    EXPECT_FALSE(vm->state().isSaving);
    // The refused insert left no row behind under the identifier of the built-in title "Rechnung".
    EXPECT_EQ(stored(practice.officeId, "invoice"), u"0|");
}

}  // namespace
}  // namespace halvex
