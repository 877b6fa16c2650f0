// A failed mail of the patient sent again or ignored, and the questionnaire link with its QR code and
// the copy into the clipboard, against the stand-in.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "data/crypto/field_crypto.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/pdf_tools.h"
#include "ui/shared/views/qr/form_qr_code.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// Joins kind and text, as in "info: Link kopiert.", so one comparison checks both. Without a toast
// it gives an empty string instead of reading back() of an empty list.
QString lastToast(const RecordingToasts& t) {
    return t.shown.empty() ? QString() : t.shown.back().kind + u": "_qs + t.shown.back().message;
}

// A mail of the patient as the backend logs it (its texts enciphered).
qint64 addMail(const Device& d, qint64 patientId, const char* status, const char* error) {
    const Json row = FieldCrypto::instance().encryptEntityJson(
        u"sent_email"_qs, Json{{"office_id", d.practice.officeId}, {"patient_id", patientId},
                               {"template_identifier", "appointment_reminder"}, {"recipient_email", "ida@alt.example"},
                               {"subject", "Ihr Termin"}, {"status", status}, {"error_message", error},
                               {"metadata", Json{{"hold_kind", "reminder"}}}});
    // The insert returns its row, and the id is taken from that, so the test can address exactly
    // this mail later.
    return await(serviceClient()->from(u"sent_email"_qs).insert(row).select().single().rows())["id"].get<qint64>();
}

// Runs on one patient with three mails. The steps build on each other: the retry lowers the count
// from 2 to 1, the refused retries leave it, and ignoring the skipped mail brings it to 0.
TEST(PatientDetailViewModelITest, AFailedMailIsSentAgainOrIgnoredAndTheQuestionnaireLinkIsShown) {
    Device d(u"Praxis Ahornweg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 failed = addMail(d, patientId, "failed", "bounced");
    const qint64 skipped = addMail(d, patientId, "skipped", "no_valid_address");
    // The counterexample: a skipped mail with this error needs no action, so three mails load but
    // failedEmailsCount gives 2.
    addMail(d, patientId, "skipped", "unsubscribed_all");
    d.load();
    // The resent mail's new status arrives through realtime.
    d.sync.entities.startSubscription<SentEmail>();
    // The channel must be joined before a mail is changed, since a change made earlier might not
    // be delivered and the waits on the count would run out.
    ASSERT_TRUE(spinUntil([&] {
        auto* c = d.sync.entities.channelSupervisor().channel(u"sent_email"_qs);
        return c && c->isJoined();
    }, 10000));
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    ASSERT_TRUE(spinUntil([&] { return vm->state().sentEmails().size() == 3; }, 10000));
    EXPECT_EQ(vm->failedEmailsCount(), 2);
    // Looks the mail up anew in each step, because the state's list changes through realtime. An
    // unknown id gives an empty SentEmail, which both mail methods reject for its missing id.
    const auto mail = [&](qint64 id) {
        for (const SentEmail& m : vm->state().sentEmails())
            if (m.id == id) return m;
        return SentEmail{};
    };

    // Sent again: the backend confirms, the patient's address follows at once.
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(failed), u"  "_qs)));
    // The blanks around the address are deliberate: the checks below expect the trimmed form in
    // the state and in the editor.
    EXPECT_TRUE(await(vm->retryFailedEmail(mail(failed), u" ida@neu.example "_qs)));
    EXPECT_EQ(lastToast(d.toasts), u"info: E-Mail wurde erneut versendet."_qs);
    EXPECT_EQ(vm->state().patient()->patient.email, u"ida@neu.example"_qs);
    EXPECT_EQ(vm->emailController.text(), u"ida@neu.example"_qs);
    // Reads the row in the database directly, independent of what the view model has heard so far.
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(failed)), u"sent"_qs);
    // The retry itself does not alter the mail in the state, so the test has to wait for the
    // update to arrive.
    ASSERT_TRUE(spinUntil([&] { return vm->failedEmailsCount() == 1; }, 10000));

    // Answered without "ok", refused, or not answered at all: nothing changes.
    scriptFunction("retry_failed_email", Json::object(), 200, Json{{"queued", true}});
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(skipped), u"ida@drei.example"_qs)));
    EXPECT_EQ(lastToast(d.toasts), u"error: Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs);
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(skipped), u"ida@drei.example"_qs)));  // the skip is no failure: 409
    EXPECT_EQ(lastToast(d.toasts), u"error: Erneutes Senden fehlgeschlagen. Bitte erneut versuchen."_qs);
    EXPECT_EQ(vm->state().patient()->patient.email, u"ida@neu.example"_qs);

    // Ignored: the mark is stored beside the other metadata and the mail no longer counts.
    EXPECT_TRUE(await(vm->ignoreFailedEmail(mail(skipped))));
    ASSERT_TRUE(spinUntil([&] { return vm->failedEmailsCount() == 0; }, 10000));
    // The metadata column holds an enciphered string, so it is decrypted before it is parsed.
    // Comparing the whole object proves that hold_kind survived beside the new mark.
    const Json metadata = Json::parse(
        FieldCrypto::instance().decrypt(QString::fromStdString(d.backendRow(u"sent_email"_qs, skipped)["metadata"].get<std::string>()))
            .toStdString());
    EXPECT_EQ(metadata, (Json{{"hold_kind", "reminder"}, {"ignored", true}}));
    EXPECT_FALSE(await(vm->ignoreFailedEmail(SentEmail{})));

    // The questionnaire link: physiotherapy without an active prescription, no prescription id.
    await(vm->showFormQrCode(&d.screen));
    ASSERT_EQ(d.qrLinks.size(), 1u);
    EXPECT_TRUE(d.qrLinks[0].contains(u"/form?token="_qs));
    d.qrCopy();
    EXPECT_EQ(d.clipboard, d.qrLinks[0]);
    EXPECT_EQ(lastToast(d.toasts), u"info: Link kopiert."_qs);
    // The coalesce turns a null prescription id into "none", so one string checks both the type
    // and the absent prescription.
    EXPECT_EQ(sql(u"SELECT appointment_type || '/' || coalesce(prescription_id::text, 'none') FROM stand_in.form_token "
                  u"WHERE patient_id = %1"_qs.arg(patientId)),
              u"physiotherapie/none"_qs);
    // Here "ok" is present but the link is not, and that too has to end in the error toast.
    scriptFunction("create_form_token", Json::object(), 200, Json{{"ok", true}});
    await(vm->showFormQrCode(&d.screen));
    EXPECT_EQ(lastToast(d.toasts), u"error: Fehler beim Erstellen des Links."_qs);
    // Still one link from the first call: the failed request opened no dialog.
    EXPECT_EQ(d.qrLinks.size(), 1u);
    Device::settle(*vm);
}

// Adds nothing to the window fixture; the class of its own gives these tests their own suite name.
class FormLinkDialogITest : public DialogWindowTest {};

TEST_F(FormLinkDialogITest, TheDialogsCodeReadsAsTheReturnedLinkAndCopyFillsTheClipboard) {
    Device d(u"Praxis am Feldrand"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    auto deps = d.deps();
    // With both hooks emptied, showFormQrCode takes its fallbacks: the real dialog in the shared
    // host and the application's clipboard.
    deps.qrDialog = {};
    deps.copyToClipboard = {};
    auto vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *d.cached(patientId)}, false,
                                                       std::nullopt, std::nullopt, deps);
    vm->attachContext(&d.screen);
    // Emptied first, so that text left over from earlier cannot satisfy the comparison at the end.
    QGuiApplication::clipboard()->clear();

    await(vm->showFormQrCode(&d.screen));
    // The token comes from the table rather than the dialog, so the link on screen is checked
    // against an independent source.
    const QString token = sql(u"SELECT token FROM stand_in.form_token WHERE patient_id = %1"_qs.arg(patientId));
    ASSERT_FALSE(token.isEmpty());
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("title").toString(), u"Fragebogen-Link"_qs);
    ASSERT_TRUE(spinUntil([&] { return view->findChild<FormQrCode*>(u"formQrCode"_qs) != nullptr; }));
    FormQrCode* code = view->findChild<FormQrCode*>(u"formQrCode"_qs);
    const QString link = code->url();
    EXPECT_TRUE(link.endsWith(u"/form?token="_qs + token)) << link.toStdString();
    // The light modules read over the dialog's ground (zbar wants dark modules, so inverted too).
    QString read;
    // Grabs the window again on each pass, because the code may exist as an item before it has
    // been painted.
    ASSERT_TRUE(spinUntil([&] {
        // The margin of 16 on each side keeps some ground around the code: an item of 200 by 200
        // is cut out as 232 by 232.
        const QRectF area = code->mapRectToScene(QRectF(0, 0, code->width(), code->height())).adjusted(-16, -16, 16, 16);
        QImage shot = window->grabWindow().copy(area.toAlignedRect());
        read = test::zbarRead(shot);
        if (read.isEmpty()) {
            shot.invertPixels();
            read = test::zbarRead(shot);
        }
        return !read.isEmpty();
    }, 5000));
    EXPECT_EQ(read, link);

    // The button's action is called as a script function, so the test needs no pointer position or
    // click.
    QObject* confirm = view->property("confirmButton").value<QObject*>();
    ASSERT_TRUE(confirm);
    QJSValue press = confirm->property("pressAction").value<QJSValue>();
    ASSERT_TRUE(press.isCallable());
    press.call();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(lastToast(d.toasts), u"info: Link kopiert."_qs);
    // The copy action also has to close the dialog, which may take a few turns of the event loop.
    EXPECT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex
