// The e-mail to a statistics selection with a recorded server function: the preview, the editing of
// the fields, the validation, the request and every answer's toast.
#include "ui/office/screens/statistics/selectionemail/selection_email_view_model.h"

#include "core/stream.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Stands in for the office, the patients, the backend function and the toasts. The dependencies
// capture this harness by pointer, so it must be declared before the view model and outlive it.
struct Harness {
    RecordingToasts toasts;
    QObject page;
    std::optional<Office> office;
    std::vector<Patient> patients;
    // Bodies in call order, recorded before the answer is produced, so refused calls are recorded
    // too.
    std::vector<Json> requests;
    // The next answer: a body, or a failure to throw.
    std::function<Json()> answer = [] { return Json{{"ok", true}, {"sent", 1}}; };
    Stream<bool> gate;  // while held, the call waits for a value
    bool holdCalls = false;
    bool formal = false;

    SelectionEmailViewModel::Dependencies deps() {
        return {.getOffice = [this]() -> QCoro::Task<std::optional<Office>> { co_return std::optional<Office>(office); },
                .patientsByIds = [this](std::vector<qint64> ids) -> QCoro::Task<std::vector<Patient>> {
                    // Walks the ids rather than the patients, so the result follows the
                    // selection's order and an id without a patient adds nothing.
                    std::vector<Patient> out;
                    for (qint64 id : ids)
                        for (const Patient& p : patients)
                            if (p.id == id) out.push_back(p);
                    co_return out;
                },
                .call = [this](QString name, Json body) -> QCoro::Task<Json> {
                    EXPECT_EQ(name, u"send_selection_email");
                    requests.push_back(body);
                    // The request is already recorded at this point, so a test can hold the call
                    // and still look at what was sent.
                    if (holdCalls) co_await gate.first();
                    co_return answer();
                },
                .formalSalutation = [this] { return formal; },
                .toast = &toasts};
    }
    // Opens a view model on a fixed selection. A negative count takes the number of ids; an
    // explicit one lets the count and the ids differ. The events are processed after attach so
    // that the preview load can finish before the test looks at it.
    std::unique_ptr<SelectionEmailViewModel> open(std::vector<qint64> ids, qint64 count = -1) {
        SelectionEmailRouteArgs args{.recipientPatientIds = ids,
                                     .recipientCount = count < 0 ? qint64(ids.size()) : count,
                                     .ageGroupText = u"25 bis 35"_qs,
                                     .genderText = u"Weiblich"_qs,
                                     .timeRangeText = u"Letzte 3 Monate"_qs};
        auto vm = std::make_unique<SelectionEmailViewModel>(std::move(args), deps());
        vm->attach(&page);
        QCoreApplication::processEvents();
        return vm;
    }
    bool send(SelectionEmailViewModel& vm) { return await(vm.sendNow()); }
};

Patient patient(qint64 id, std::optional<QString> email) {
    Patient p;
    p.id = id, p.officeId = 1, p.firstName = u"Vorname"_qs, p.lastName = u"Nachname"_qs, p.email = email;
    return p;
}

// Builds the exception from a response body, so the code and the limit reach the view model
// through the same parsing as a server's refusal.
BackendException refusal(int status, const Json& body) {
    return BackendException::fromResponse(BackendException::Kind::Function, status, QByteArray::fromStdString(body.dump()));
}

// Covers the preview twice: with an office, a footer and addresses, and then with a blank practice
// name and no loaded patients.
TEST(SelectionEmailViewModel, ThePreviewShowsTheSelectionAndThePractice) {
    Harness h;
    Office o;
    o.id = 1, o.name = u"  Physio am Markt "_qs, o.emailFooterHtml = u"<p>{{praxis_name}} · Marktplatz 3</p><script>x()</script>"_qs;
    h.office = o;
    // Patients 1 and 2 share an address once the blanks are trimmed, and patient 3 has an empty
    // one, so two addresses remain in the line.
    h.patients = {patient(1, u" anna@beispiel.de "_qs), patient(2, u"anna@beispiel.de"_qs), patient(3, u""_qs), patient(4, u"ben@beispiel.de"_qs)};
    // The count 7 differs from the four ids on purpose: the title, the label and the placeholder
    // must use the count, the key the ids.
    auto vm = h.open({1, 2, 3, 4}, 7);
    EXPECT_EQ(vm->subjectController()->text(), u"Information aus deiner Praxis");
    EXPECT_EQ(vm->pageKey(), u"selection_email_1_2_3_4");
    EXPECT_EQ(vm->previewAvatarLabel(), u"7");
    EXPECT_EQ(vm->previewRecipientTitle(), u"7 Empfänger");
    EXPECT_EQ(vm->previewRecipientEmailLine(), u"anna@beispiel.de, ben@beispiel.de");
    vm->subjectController()->setText(u"{{praxis_name}}: {{anzahl_auswahl}} aus {{statistik_zeitraum}}"_qs);
    EXPECT_EQ(vm->previewSubject(), u"Physio am Markt: 7 aus Letzte 3 Monate");
    vm->bodyController()->setText(u"{{statistik_altersgruppe}}, {{statistik_geschlecht}}, {{patient_nachname}}"_qs);
    // "Becker" comes from the preview's samples; the patients here are called "Nachname", so
    // loaded patients do not fill the patient placeholders.
    EXPECT_TRUE(vm->previewBodyHtml().contains(u"25 bis 35, Weiblich, Becker")) << vm->previewBodyHtml().toStdString();
    ASSERT_TRUE(vm->previewFooterHtml().has_value());
    EXPECT_TRUE(vm->previewFooterHtml()->contains(u"Physio am Markt · Marktplatz 3"));
    EXPECT_FALSE(vm->previewFooterHtml()->contains(u"script"));
    ASSERT_EQ(vm->placeholderRows().size(), 10);
    // Pins the order of the list as well: a new entry before this one moves the index.
    EXPECT_EQ(vm->placeholderRows()[6].toMap().value(u"key"_qs).toString(), u"{{anzahl_auswahl}}");

    // 120 recipients, a practice name of blanks, no footer, no addresses loaded.
    Harness other;
    other.formal = true;
    Office blank;
    blank.id = 1, blank.name = u"   "_qs;
    other.office = blank;
    // Id 9 matches no patient, so no address is loaded and the line falls back to its three
    // samples, counted below by their @ signs.
    auto many = other.open({9}, 120);
    EXPECT_EQ(many->subjectController()->text(), u"Information aus Ihrer Praxis");
    EXPECT_EQ(many->previewAvatarLabel(), u"99+");
    EXPECT_EQ(many->previewRecipientTitle(), u"120 Empfänger");
    EXPECT_FALSE(many->previewFooterHtml().has_value());
    EXPECT_EQ(many->previewRecipientEmailLine().count(u'@'), 3);
    many->subjectController()->setText(u"{{praxis_name}}"_qs);
    // A blank practice name must neither leave the token standing nor replace it with nothing;
    // some sample has to appear.
    EXPECT_NE(many->previewSubject(), u"{{praxis_name}}");
    EXPECT_NE(many->previewSubject().trimmed(), QString());
}

// The steps build on each other: the insertions leave a subject and a body behind, and the last
// part takes a new body to HTML and back.
TEST(SelectionEmailViewModel, PlaceholdersGoToTheFocusedFieldAndTheFormatConvertsTheBody) {
    Harness h;
    auto vm = h.open({1});
    vm->bodyController()->setText(u"Hallo Welt"_qs);
    EXPECT_EQ(vm->insertPlaceholder(u"{{patient_vorname}}"_qs, 6, 10), 25);  // replaces "Welt"
    EXPECT_EQ(vm->bodyController()->text(), u"Hallo {{patient_vorname}}");
    // The text is 25 characters long after the first insertion, so appending one character puts
    // the caret at 26.
    EXPECT_EQ(vm->insertPlaceholder(u"!"_qs, -1, -1), 26);  // no selection: at the end
    vm->setSubjectFocused(true);
    // The range 0 to 0 is an empty selection at the start, not a missing one: the 16 characters go
    // in front and nothing is replaced.
    EXPECT_EQ(vm->insertPlaceholder(u"{{praxis_name}} "_qs, 0, 0), 16);
    EXPECT_EQ(vm->subjectController()->text(), u"{{praxis_name}} Information aus deiner Praxis");
    EXPECT_EQ(vm->bodyController()->text(), u"Hallo {{patient_vorname}}!");

    // The line break and the angle brackets are what the conversion has to carry over: the
    // brackets are escaped in HTML, and the way back must give the same text again.
    vm->bodyController()->setText(u"Erste Zeile\nzweite <Zeile>"_qs);
    const int caret = vm->setFormat(true);
    EXPECT_TRUE(vm->state().isHtml());
    EXPECT_EQ(caret, vm->bodyController()->text().size());
    EXPECT_TRUE(vm->bodyController()->text().contains(u"&lt;Zeile&gt;"));
    EXPECT_EQ(vm->setFormat(true), -1);  // the current format again changes nothing
    vm->setFormat(false);
    EXPECT_EQ(vm->bodyController()->text(), u"Erste Zeile\nzweite <Zeile>");
}

// First the three refusals, then one held send with its exact request, then an HTML body through
// the sanitiser.
TEST(SelectionEmailViewModel, SendingValidatesThenSendsTheTrimmedMailOnce) {
    Harness h;
    // Without ids the arguments still carry a time range, so they are adopted and the refusal
    // comes from the check in sendNow.
    auto none = h.open({}, 0);
    none->bodyController()->setText(u"Text"_qs);
    EXPECT_FALSE(h.send(*none));
    // The ids are not sorted, so the request below also shows that the selection's order is kept.
    auto vm = h.open({5, 3});
    vm->subjectController()->setText(u"   "_qs);
    vm->bodyController()->setText(u"Text"_qs);
    EXPECT_FALSE(h.send(*vm));
    vm->subjectController()->setText(u"  Neue Öffnungszeiten  "_qs);
    vm->bodyController()->setText(u"  \n "_qs);
    EXPECT_FALSE(h.send(*vm));
    EXPECT_EQ(h.toasts.of(u"error"_qs), (QStringList{u"Es sind keine Patienten mit E-Mail ausgewählt."_qs, u"Bitte einen Betreff eingeben."_qs,
                                                     u"Bitte einen E-Mail-Text eingeben."_qs}));
    EXPECT_EQ(h.toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";
    EXPECT_TRUE(h.requests.empty());

    // Blanks and line breaks at both ends are trimmed, while the inner line break and the
    // placeholders must arrive unchanged.
    vm->bodyController()->setText(u"\n {{anrede_lieb}} {{patient_vorname}},\nab Montag … \n"_qs);
    h.holdCalls = true;
    h.answer = [] { return Json{{"sent", 2}}; };
    bool closed = false;
    // The model and the flag are passed as parameters, not captured: the lambda object is gone
    // after this statement while its coroutine is still waiting, so captures would dangle.
    [](SelectionEmailViewModel& model, bool& done) -> QCoro::Task<void> { done = co_await model.sendNow(); }(*vm, closed);
    EXPECT_TRUE(vm->state().isSending);
    // Returns at once because the first send is still held at the gate; the single recorded
    // request below confirms it.
    EXPECT_FALSE(h.send(*vm));  // one send at a time
    h.gate.add(true);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().isSending; }));
    EXPECT_TRUE(closed);
    ASSERT_EQ(h.requests.size(), 1u);
    // Compares the whole request, so an added, renamed or missing field fails here. The
    // selection_count of 2 comes from the number of ids.
    EXPECT_EQ(h.requests[0], (Json{{"patient_ids", {5, 3}},
                                   {"subject", "Neue Öffnungszeiten"},
                                   {"body", "{{anrede_lieb}} {{patient_vorname}},\nab Montag …"},
                                   {"is_html", false},
                                   {"selection_context",
                                    {{"selection_count", 2}, {"age_group_label", "25 bis 35"}, {"gender_label", "Weiblich"},
                                     {"time_range_label", "Letzte 3 Monate"}}}}));
    EXPECT_EQ(h.toasts.of(u"info"_qs), QStringList{u"E-Mails: 2 gesendet."_qs});

    // An HTML body goes out through the sanitiser, as the preview shows it.
    h.holdCalls = false;
    // The old body is converted by this switch and then replaced, so only the format matters here.
    vm->setFormat(true);
    vm->bodyController()->setText(u"<p onclick=\"steal()\">Hallo {{patient_vorname}}</p><script>alert(1)</script>"_qs);
    EXPECT_TRUE(h.send(*vm));
    const std::string body = h.requests.back()["body"].get<std::string>();
    EXPECT_NE(body.find("Hallo {{patient_vorname}}"), std::string::npos);
    EXPECT_EQ(body.find("script"), std::string::npos);
    EXPECT_EQ(body.find("onclick"), std::string::npos);
    EXPECT_TRUE(h.requests.back()["is_html"].get<bool>());
    EXPECT_FALSE(vm->previewBodyHtml().contains(u"script"));
}

// Runs each answer through a fresh harness and compares the toast's kind and text and the result
// of the send.
TEST(SelectionEmailViewModel, EveryAnswerGivesItsToastAndOnlySuccessCloses) {
    struct Case {
        const char* what;
        std::function<Json()> answer;
        QString kind, text;
        // The expected result of sendNow. It is true for the answer with failures as well: the
        // mailing was answered, although its toast is an error.
        bool closes;
    };
    // The inner lambda runs long after this call has returned, so it copies the status and the
    // body.
    const auto fails = [](int status, Json body) { return [=]() -> Json { throw refusal(status, body); }; };
    // The 10.9 in the failures case checks that a fractional counter is cut to 10, not rounded to
    // 11.
    for (const Case& c : std::vector<Case>{
             {"skips with details", [] { return Json{{"sent", 10}, {"skipped", 3}, {"failed", 0}, {"skipped_unsubscribed", 2}, {"skipped_postal", 1}}; },
              u"info"_qs, u"E-Mails: 10 gesendet, 3 übersprungen (2 abbestellt, 1 Briefversand)."_qs, true},
             {"skips without details", [] { return Json{{"sent", 10}, {"skipped", 3}}; }, u"info"_qs, u"E-Mails: 10 gesendet, 3 übersprungen."_qs, true},
             {"failures", [] { return Json{{"sent", 10.9}, {"skipped", 0}, {"failed", 2}}; }, u"error"_qs, u"E-Mails: 10 gesendet, 2 fehlgeschlagen."_qs, true},
             {"not an object", [] { return Json::array(); }, u"error"_qs, u"E-Mails konnten nicht gesendet werden."_qs, false},
             {"rate limited", fails(429, {{"error", "rate_limited"}}), u"blocked"_qs,
              u"Zu viele Serienmails in kurzer Zeit. Bitte später erneut versuchen."_qs, false},
             {"too many with limit", fails(400, {{"error", "too_many_recipients"}, {"limit", 500}}), u"blocked"_qs,
              u"Zu viele Empfänger auf einmal (maximal 500) — bitte die Auswahl verkleinern."_qs, false},
             {"too many without limit", fails(400, {{"error", "too_many_recipients"}}), u"blocked"_qs,
              u"Zu viele Empfänger auf einmal — bitte die Auswahl verkleinern."_qs, false},
             {"other code", fails(403, {{"error", "forbidden"}}), u"error"_qs, u"E-Mails konnten nicht gesendet werden."_qs, false},
             {"no connection", [] () -> Json { throw BackendException::network(u"offline"_qs); }, u"error"_qs,
              u"E-Mails konnten nicht gesendet werden."_qs, false},
         }) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.answer = c.answer;
        auto vm = h.open({1, 2});
        vm->bodyController()->setText(u"Hallo"_qs);
        EXPECT_EQ(h.send(*vm), c.closes);
        EXPECT_EQ(h.toasts.of(c.kind), QStringList{c.text});
        // Together with the line before, this rules out a second toast of another kind.
        EXPECT_EQ(h.toasts.shown.size(), 1u);
        EXPECT_FALSE(vm->state().isSending);
        // The text stays in the composer after the answer, so a failed mailing can be sent again
        // without retyping.
        EXPECT_EQ(vm->bodyController()->text(), u"Hallo");
    }
}

}  // namespace
}  // namespace halvex
