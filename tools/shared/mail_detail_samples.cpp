/*
 * Builds the view models of the mail screens, for sent mails, held mails, letters, templates and
 * the unsubscribe import, from fixed texts, with lambdas in place of the services. The held mail
 * and the letter also get a MailSampleState as a child object: their lambdas write requests and
 * counts into it, and the free functions find it again through the view model to read them or to
 * set the next answer. The dates of the mails and their appointments are relative to today, so
 * past and future appointments stay so.
 */
#include "mail_detail_samples.h"

#include "sample_streams.h"

#include "core/clock.h"
#include "data/services/messages/email_editor_utils.h"
#include "ui/office/screens/communication/letterdetail/briefversand_detail_view_model.h"
#include "ui/office/screens/communication/pendingmail/pending_appointment_mail_view_model.h"
#include "ui/office/screens/communication/sentemaildetail/sent_email_detail_view_model.h"
#include "ui/office/screens/communication/templatedetail/email_template_detail_view_model.h"
#include "ui/office/screens/communication/unsubscribe/unsubscribe_import_model.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace halvex::samples {

namespace {

// What a sample was asked and answers.
class MailSampleState : public QObject {
public:
    // The class has no meta object of its own, so the object name is what marks it among the view
    // model's children. stateOf() looks for exactly this text.
    explicit MailSampleState(QObject* parent) : QObject(parent) { setObjectName(u"mailSampleState"_qs); }
    // Returned to every function call until setSamplePendingAnswer() replaces it; a test that sets
    // nothing gets success.
    Json answer = Json{{"ok", true}};
    QString lastRequest;
    int discards = 0;
    int prints = 0;
};

// Searches direct children only, so a state further down is not taken by mistake. Null for a
// missing view model or for one built without a state; the accessors below then return an empty
// text or 0.
MailSampleState* stateOf(QObject* vm) {
    return vm ? vm->findChild<MailSampleState*>(u"mailSampleState"_qs, Qt::FindDirectChildrenOnly) : nullptr;
}

// Negative days lie in the past. The hour is local time, as the mail screens show it.
Timestamp daysFromToday(int days, int hour, int minute = 0) {
    return Timestamp::localFromParts(Clock::now().toLocal().toQDateTime().date().addDays(days), QTime(hour, minute));
}

// Builds one line of the appointment list as it stands in a mail's text: weekday, date, time and
// therapist.
QString appointmentLine(int days, const char* time) {
    const QDate d = Clock::now().toLocal().toQDateTime().date().addDays(days);
    // Names are fixed here so the text stays German under any system locale. dayOfWeek() runs from
    // 1 for Monday to 7 for Sunday, hence the minus one.
    static const char16_t* names[] = {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"};
    return u"• "_qs + QString::fromUtf16(names[d.dayOfWeek() - 1]) + u": "_qs + d.toString(u"dd.MM.yyyy"_qs) + u", "_qs +
           QString::fromLatin1(time) + u" Uhr (Anna Schneider)"_qs;
}

// Shared by the sent mail, the held mail's metadata and the office of the template editor, so the
// footer looks the same in all three.
const QString kFooter =
    u"<p><b>Physiotherapie am Stadtpark</b><br>Parkstraße 12 · 79098 Freiburg · 0761 123456</p>"_qs;

// A one-page letter as a real PDF.
QByteArray letterPdf(const QString& title, const QStringList& lines) {
    QByteArray bytes;
    // Writes straight into `bytes`, which therefore has to outlive the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in their own block because the PDF is complete only once
        // both are gone. They are destroyed in reverse order, painter first, and only then may
        // `bytes` be returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Set before painting starts, as every position below counts dots at 150 per inch: x = 150
        // is one inch, and a line step of 40 is just under 7 mm. Another resolution would move the
        // text, while the fonts, given in points, would keep their size.
        writer.setResolution(150);
        QPainter p(&writer);
        QFont small(u"Roboto"_qs, 8);
        QFont big(u"Roboto"_qs, 14, QFont::Bold);
        QFont body(u"Roboto"_qs, 10);
        p.setFont(small);
        p.drawText(QPointF(150, 330), u"Physiotherapie am Stadtpark · Parkstraße 12 · 79098 Freiburg"_qs);
        p.setFont(body);
        int y = 380;
        // The address lines land at 380, 420 and 460, well above the title at 760.
        for (const QString& l : {u"Jonas Weiß"_qs, u"Lindenweg 4"_qs, u"89073"_qs}) {
            p.drawText(QPointF(150, y), l);
            y += 40;
        }
        p.setFont(big);
        p.drawText(QPointF(150, 760), title);
        p.setFont(body);
        y = 840;
        // An empty string still moves y down and so makes a blank line. Text is neither wrapped
        // nor carried to a second page, so lines must be short and few.
        for (const QString& l : lines) {
            p.drawText(QPointF(150, y), l);
            y += 40;
        }
    }
    return bytes;
}

}  // namespace

// Starts from a plain-text invoice mail and lets the kinds rewrite parts of it; an unknown kind
// shows the invoice mail.
QObject* sampleSentEmailDetail(const QString& kind, QObject* parent) {
    SentEmailDetailRouteArgs args;
    args.email = SentEmail{.id = 31,
                           .createdAt = daysFromToday(-2, 9, 12),
                           .sentAt = daysFromToday(-2, 9, 14),
                           .templateIdentifier = u"invoice"_qs,
                           .recipientEmail = u"lena.berg@posteo.de"_qs,
                           .subject = u"Ihre Rechnung R-2026-104"_qs,
                           .body = u"Liebe Lena,\n\nanbei erhältst du deine Rechnung R-2026-104 über 86,00 €.\nBitte überweise den Betrag innerhalb von 14 Tagen.\n\nViele Grüße\nDein Team der Physiotherapie am Stadtpark"_qs,
                           .status = u"sent"_qs,
                           .provider = u"resend"_qs,
                           .metadata = Json{{"invoice_id", "104"}}};
    args.patientName = u"Lena Berg"_qs;
    // "collective" passes through this branch too, and uses its HTML body and template identifier.
    if (kind == u"cta" || kind == u"collective") {
        args.email.templateIdentifier = u"new_appointments"_qs;
        args.email.subject = u"Deine neuen Termine"_qs;
        // Drops the invoice id, since the appointment mail has no invoice to offer.
        args.email.metadata = Json::object();
        // The pre-wrap style keeps the line breaks of the text part, which HTML would otherwise
        // fold into spaces. Both appointments are in the future, 3 and 10 days from today.
        args.email.body =
            u"<div style=\"white-space: pre-wrap\">Liebe Lena,\n\ndeine Termine stehen fest:\n"_qs + appointmentLine(3, "9:30") + u"\n"_qs +
            appointmentLine(10, "9:30") +
            u"</div><p>Bitte fülle vorab den Anamnesebogen aus. Fragen beantworten wir gern unter <a href=\"tel:0761123456\">0761 123456</a>.</p>"
            "<p><a href=\"https://praxis.example/fragebogen\" style=\"display:inline-block;background:#06675F;color:#fff;padding:10px 24px;border-radius:6px\">Jetzt ausfüllen</a></p>"
            "<div style=\"margin-top:16px\">"_qs +
            kFooter + u"</div>"_qs;
    }
    // Must come after the branch above, as it replaces the subject set there.
    if (kind == u"collective") {
        args.isCollective = true;
        args.isPersonalized = true;
        args.email.subject = u"Neu: Rückenkurs ab Mai"_qs;
        const QStringList names = {u"Lena Berg"_qs, u"Jonas Weiß"_qs, u"Mia Schulze"_qs, u"Paul Richter"_qs};
        // Four names repeat over 150 recipients. The first four stay plain; from index 4 on the
        // index is appended, which keeps names and addresses distinct. Both lists grow together,
        // so the same position means the same person.
        for (int i = 0; i < 150; ++i) {
            const QString name = names[i % names.size()] + (i < 4 ? QString() : u" "_qs + QString::number(i));
            args.recipientNames.push_back(name);
            args.recipientEmails.push_back(name.toLower().replace(u' ', u'.') + u"@beispiel.de"_qs);
        }
    }
    // Reports the invoice as saved without writing a file.
    auto* vm = new SentEmailDetailViewModel(args, {.saveInvoicePdf = [](qint64) -> QCoro::Task<InvoiceSaveOutcome> {
                                                 co_return InvoiceSaveOutcome::saved;
                                             }},
                                            parent);
    return vm;
}

QObject* samplePendingMail(const QString& kind, QObject* parent) {
    SentEmail mail{.id = 51,
                   .createdAt = daysFromToday(-3, 16, 40),
                   .patientId = 4,
                   .templateIdentifier = u"new_appointments"_qs,
                   .recipientEmail = u"lena.berg@posteo.de"_qs,
                   .subject = u"Deine neuen Termine in der Physiotherapie am Stadtpark"_qs,
                   .body = u"<p>Liebe Lena</p>"_qs,
                   .status = u"pending"_qs,
                   .provider = u"resend"_qs};
    // One appointment was yesterday and two are still to come, so the list is only partly out of
    // date. The placeholder in double braces stays in the text as it is.
    QString text = u"Liebe Lena,\n\nwir haben folgende Termine für dich eingetragen:\n"_qs + appointmentLine(-1, "9:30") + u"\n"_qs +
                   appointmentLine(2, "9:30") + u"\n"_qs + appointmentLine(9, "10:00") +
                   u"\n\n{{aufgaben}}\n\nBis bald\nDein Team der Physiotherapie am Stadtpark"_qs;
    // Strings go into the JSON as UTF-8 through toStdString(). The kinds below change only
    // "hold_kind"; the footer and the link remain for all of them.
    Json metadata{{"hold_kind", "new_appointments"},
                  {"footer_html", kFooter.toStdString()},
                  {"cta", Json{{"message", "Bitte fülle vorab den Anamnesebogen aus."}, {"linkLabel", "Jetzt ausfüllen"},
                               {"url", "https://praxis.example/fragebogen"}}}};
    // Both appointments are past, 2 days ago and yesterday, so none of the list is left to come.
    if (kind == u"outdated") text = u"Liebe Lena,\n"_qs + appointmentLine(-2, "9:30") + u"\n"_qs + appointmentLine(-1, "9:30");
    if (kind == u"dunning") {
        mail.subject = u"Mahnung zur Rechnung R-2026-088"_qs;
        metadata["hold_kind"] = "dunning";
        text = u"Die Mahnung liegt als PDF bei."_qs;
    }
    if (kind == u"birthday") {
        mail.subject = u"Alles Gute zum Geburtstag, Lena!"_qs;
        metadata["hold_kind"] = "birthday";
        text = u"Liebe Lena,\n\nalles Gute zum Geburtstag wünscht dir dein Team der Physiotherapie am Stadtpark!"_qs;
    }
    // Has to follow all the kinds, because they may replace `text`. The metadata is then copied
    // into the mail, so a change made after the next line would not reach it.
    metadata["body_text"] = text.toStdString();
    mail.metadata = metadata;
    // Created without a parent because the lambdas need it before the view model exists.
    auto* state = new MailSampleState(nullptr);
    // The state dies with the view model. The lambdas hold this guarded pointer, so a call that
    // runs later finds null instead of a deleted object.
    QPointer<MailSampleState> s(state);
    auto* vm = new PendingAppointmentMailViewModel(
        PendingAppointmentMailRouteArgs{.email = mail, .patientName = u"Lena Berg"_qs},
        {.invokeFunction = [s](QString, Json body) -> QCoro::Task<Json> {
             if (!s) co_return Json();
             // Keeps the body of the latest call only; the function name is not recorded.
             s->lastRequest = QString::fromStdString(body.dump());
             // Read at the time of the call, so an answer set between two calls applies to the
             // second.
             co_return Json(s->answer);
         },
         .updateFields = [s](qint64, Json) -> QCoro::Task<bool> {
             // Counts every update of the mail as a discard, whatever fields it writes.
             if (s) ++s->discards;
             co_return true;
         }},
        parent);
    // Gives the view model ownership and makes the state visible to stateOf(). Without this line
    // the accessors would return nothing and the state would leak.
    state->setParent(vm);
    return vm;
}

// Parsing is told not to throw: broken text becomes a discarded JSON value, which is then the
// answer. Without a state the call does nothing.
void setSamplePendingAnswer(QObject* viewModel, const QString& json) {
    if (auto* s = stateOf(viewModel)) s->answer = Json::parse(json.toStdString(), nullptr, false);
}
QString sampleLastRequest(QObject* viewModel) { return stateOf(viewModel) ? stateOf(viewModel)->lastRequest : QString(); }
int sampleDiscards(QObject* viewModel) { return stateOf(viewModel) ? stateOf(viewModel)->discards : 0; }
// Counts for letters only, since the held mail has no print callback.
int samplePrints(QObject* viewModel) { return stateOf(viewModel) ? stateOf(viewModel)->prints : 0; }

// "sent" changes both the status and the address: like "missing" it has no city. Every other kind
// is a pending letter with a full address.
QObject* sampleLetterDetail(const QString& kind, QObject* parent) {
    SentEmail letter{.id = 61,
                     .createdAt = daysFromToday(-1, 8, 0),
                     .patientId = 4,
                     .templateIdentifier = u"invoice"_qs,
                     .subject = u"Rechnung R-2026-104"_qs,
                     .status = kind == u"sent" ? u"sent"_qs : u"pending"_qs,
                     .provider = u"letter"_qs,
                     .metadata = Json{{"invoice_id", 104}}};
    Patient patient{.id = 4, .firstName = u"Jonas"_qs, .lastName = u"Weiß"_qs, .street = u"Lindenweg"_qs, .houseNumber = u"4"_qs,
                    .zip = u"89073"_qs, .city = kind == u"missing" || kind == u"sent" ? std::optional<QString>() : u"Ulm"_qs,
                    .insuranceType = u"private"_qs, .officeId = 1};
    // The same order as in samplePendingMail(): state first, then the lambdas, then the view model
    // as its parent.
    auto* state = new MailSampleState(nullptr);
    QPointer<MailSampleState> s(state);
    // The patient is copied into the callback and returned for any id asked.
    BriefversandDetailViewModel::Dependencies deps{
        .observePatient = [patient](qint64) { return holding(std::optional<PatientWithDetails>(PatientWithDetails{.patient = patient})); },
        .invoiceLetter = [](qint64) -> QCoro::Task<std::optional<InvoicePdfDocument>> {
            // The PDF is drawn anew on each request. The letter's figures agree with each other: 6
            // treatments at 28.00 euros make 168.00.
            co_return InvoicePdfDocument{
                .bytes = letterPdf(u"Rechnung R-2026-104"_qs,
                                   {u"Sehr geehrter Herr Weiß,"_qs, QString(), u"für die Behandlungen im März berechnen wir:"_qs,
                                    u"6 × Krankengymnastik (KG)   à 28,00 €   168,00 €"_qs, QString(), u"Gesamtbetrag: 168,00 €"_qs}),
                .pdfFilename = u"R-2026-104.pdf"_qs};
        },
        .print = [s](QByteArray, QString) -> QCoro::Task<bool> {
            // Counts the request and reports success; nothing goes to a printer.
            if (s) ++s->prints;
            co_return true;
        },
        .updateFields = [](qint64, Json) -> QCoro::Task<bool> { co_return true; },
        .alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return true; }};
    auto* vm = new BriefversandDetailViewModel(BriefversandDetailRouteArgs{.email = letter, .patientName = u"Jonas Weiß"_qs},
                                               std::move(deps), parent);
    state->setParent(vm);
    return vm;
}

// The texts keep their placeholders in double braces, as an editor needs them unfilled. "html"
// changes only the text, "own" the title as well.
QObject* sampleTemplateEditor(const QString& kind, QObject* parent) {
    QString title = u"Geburtstagsgruß"_qs;
    QString text = u"{{anrede_lieb}} {{patient_vorname}},\n\nzu deinem Geburtstag wünscht dir das ganze Team von {{praxis_name}} alles Gute, Gesundheit und viel Freude im neuen Lebensjahr!\n\nHerzliche Grüße\n{{praxis_name}}"_qs;
    if (kind == u"html")
        text = u"<p>{{anrede_lieb}} {{patient_vorname}},</p>\n<p>zu deinem Geburtstag wünschen wir dir <b>alles Gute</b>!</p>\n<p>Herzliche Grüße<br>{{praxis_name}}</p>"_qs;
    if (kind == u"own") {
        title = u"Sommerpause 2026"_qs;
        text = u"{{anrede_formell}},\n\nunsere Praxis ist vom 3. bis 21. August geschlossen."_qs;
    }
    // Supplies the practice name and footer that a preview of the template can draw on.
    Office office{.id = 1, .name = u"Physiotherapie am Stadtpark"_qs, .emailFooterHtml = kFooter};
    return new EmailTemplateDetailViewModel(
        EmailTemplateDetailRouteArgs{.title = title, .defaultText = text},
        {.getOffice = [office]() -> QCoro::Task<std::optional<Office>> { co_return office; },
         .getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; },
         .getByIdentifier = [](qint64, QString) -> QCoro::Task<std::optional<EmailTemplate>> { co_return std::nullopt; },
         .add = [](EmailTemplate t) -> QCoro::Task<std::optional<EmailTemplate>> {
             // No stored template is ever found above, so the editor starts from the default text;
             // a first save goes through here and gets id 9.
             t.id = 9;
             co_return t;
         },
         .update = [](EmailTemplate, EmailTemplate) -> QCoro::Task<UpdateResult> { co_return UpdateResult::Updated; },
         .discardDialog = []() -> QCoro::Task<std::optional<bool>> { co_return true; }},
        parent);
}

// Every kind gets the same services and the same file to pick. They differ only in which file is
// read before the model is returned.
QObject* sampleUnsubscribeImport(const QString& kind, QObject* parent) {
    UnsubscribeImportService::Dependencies service{
        .getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; },
        .lookup = [](qint64, std::vector<QString> hashes) -> QCoro::Task<Json> {
            Json rows = Json::array();
            // Leaves out the last hash, so one address always stays unknown: three hashes give
            // rows with ids 1 and 2. Writing `i + 1 <` also keeps an empty list from wrapping
            // around, which `size() - 1` would do.
            for (std::size_t i = 0; i + 1 < hashes.size(); ++i) rows.push_back(Json{{"id", qint64(i + 1)}, {"email_hash", hashes[i].toStdString()}});
            co_return rows;
        },
        .disableNewsletter = [](std::vector<qint64> ids) -> QCoro::Task<int> { co_return int(ids.size()); }};
    auto* m = new UnsubscribeImportModel(
        {.service = std::make_shared<UnsubscribeImportService>(std::move(service)),
         .pickFile = []() -> QCoro::Task<std::optional<PickedImportFile>> {
             // The picked file spells one address in capitals with a space after it, unlike the
             // plain `csv` below, so both spellings can be tried.
             co_return PickedImportFile{.fileName = u"abmeldungen_newsletter.csv"_qs,
                                        .bytes = QByteArray("Name;E-Mail-Adresse;Abgemeldet am\nLena Berg;lena.berg@posteo.de;02.03.2026\n"
                                                            "Jonas Weiß;jonas.weiss@web.de;03.03.2026\nMia Schulze;MIA.SCHULZE@gmx.de ;05.03.2026\n")};
         },
         .alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return true; }},
        parent);
    const QByteArray csv("Name;E-Mail-Adresse;Abgemeldet am\nLena Berg;lena.berg@posteo.de;02.03.2026\nJonas Weiß;jonas.weiss@web.de;03.03.2026\n"
                         "Mia Schulze;mia.schulze@gmx.de;05.03.2026\n");
    // The view model is returned with the file already given to it; the call's result is not
    // needed.
    if (kind == u"table") (void)m->readFile(u"abmeldungen_newsletter.csv"_qs, csv);
    // Neither the headings nor the values of this file point to an address column, so the choice
    // is left to the user.
    if (kind == u"manual") (void)m->readFile(u"export.csv"_qs, QByteArray("a;b\n1;2\n3;4\n"));
    // No bytes at all stands for a file whose content could not be read, which is not the same as
    // an empty file.
    if (kind == u"unreadable") (void)m->readFile(u"kaputt.xlsx"_qs, std::nullopt);
    // The file has to be read before submit(), which works on its rows. With three different
    // addresses the lookup finds two, and disableNewsletter reports both as done.
    if (kind == u"result") {
        (void)m->readFile(u"abmeldungen_newsletter.csv"_qs, csv);
        (void)m->submit();
    }
    return m;
}

}  // namespace halvex::samples
