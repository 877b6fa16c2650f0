/*
 * Lists the pictures of the mail and letter detail pages, the template editor and the unsubscribe
 * import. One helper, `filled`, serves the five QML pages: it finds the screen, gives it a model
 * from the sample factory passed in and settles. The discard view then also asks its question on
 * the filled screen.
 */
#include "mail_detail_screenshots.h"

#include "mail_detail_samples.h"

#include <QQuickItem>

#include <functional>

namespace halvex::screenshots {

namespace {

using Factory = QObject* (*)(const QString&, QObject*);

// The factory is a plain function pointer and is copied into the callback with the kind and
// `then`.
std::function<void(QQuickItem*)> filled(Factory make, QString kind, std::function<void(QQuickItem*)> then = {}) {
    return [=](QQuickItem* root) {
        // Relies on each of the pages naming its screen shotScreen; a page without that name is
        // left unfilled.
        auto* screen = root->findChild<QQuickItem*>(u"shotScreen"_qs);
        if (!screen) return;
        screen->setProperty("model", QVariant::fromValue(make(kind, screen)));
        settle(700);
        // Runs on the filled screen, since the model has had its settle; the one after it gives a
        // dialog time to appear.
        if (then) then(screen);
        settle(400);
    };
}

}  // namespace

std::vector<ScreenshotView> mailDetailScreenshotViews() {
    const QUrl sent(u"qrc:/screenshots/pages/SentEmailDetailScreenPage.qml"_qs);
    const QUrl pending(u"qrc:/screenshots/pages/PendingAppointmentMailScreenPage.qml"_qs);
    const QUrl letter(u"qrc:/screenshots/pages/BriefversandDetailScreenPage.qml"_qs);
    const QUrl editor(u"qrc:/screenshots/pages/EmailTemplateDetailScreenPage.qml"_qs);
    const QUrl section(u"qrc:/screenshots/pages/UnsubscribeImportSectionPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"plain", "cta", "collective"})
        out.push_back({u"sent_email_detail_"_qs + QString::fromUtf8(kind), sent, filled(samples::sampleSentEmailDetail, QString::fromUtf8(kind))});
    for (const char* kind : {"appointments", "dunning", "birthday"})
        out.push_back({u"pending_mail_"_qs + QString::fromUtf8(kind), pending, filled(samples::samplePendingMail, QString::fromUtf8(kind))});
    // Uses the same sample as pending_mail_appointments, so the two pictures differ by the dialog
    // alone.
    out.push_back({u"pending_mail_discard_dialog"_qs, pending, filled(samples::samplePendingMail, u"appointments"_qs, [](QQuickItem* s) {
                       QMetaObject::invokeMethod(s, "confirmDiscard");
                   })});
    for (const char* kind : {"missing", "open", "sent"})
        out.push_back({u"letter_detail_"_qs + QString::fromUtf8(kind), letter, filled(samples::sampleLetterDetail, QString::fromUtf8(kind))});
    for (const char* kind : {"plain", "html", "own"})
        out.push_back({u"email_template_editor_"_qs + QString::fromUtf8(kind), editor, filled(samples::sampleTemplateEditor, QString::fromUtf8(kind))});
    for (const char* kind : {"empty", "table", "manual", "result", "unreadable"})
        out.push_back({u"unsubscribe_import_"_qs + QString::fromUtf8(kind), section, filled(samples::sampleUnsubscribeImport, QString::fromUtf8(kind))});
    return out;
}

}  // namespace halvex::screenshots
