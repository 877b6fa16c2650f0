/*
 * Builds the views of the onboarding wizard's steps for patient import, calendar import, bank and
 * sender domain. wizardAt makes a wizard whose dependencies answer from sample data and moves it
 * to one step. A setup then usually brings that step into the wanted state, by loading a file or
 * starting a task, and passes the wizard to the page with show. Loads and tasks run as coroutines,
 * so settle is called to let them go on before the shot.
 */
#include "onboarding_import_screenshots.h"

#include "core/clock.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"
#include "utils/bank_callback_address.h"

#include <QQuickItem>

#include <tuple>

namespace halvex::screenshots {

namespace {

// Seven named patients with gaps in birth date, phone and e-mail, then a row with only a birth
// date, which gives the import something without a name to deal with.
QByteArray samplePatientCsv() {
    return "Vorname;Nachname;Geburtsdatum;Telefon;E-Mail;Ort\n"
           "Anna;Berger;05.03.1961;0561 771203;anna.berger@web.de;Kassel\n"
           "Jürgen;Hoffmann;17.11.1954;0561 928811;;Baunatal\n"
           "Leonie;Schäfer;;;leonie.schaefer@gmx.de;Kassel\n"
           "Mehmet;Yılmaz;02.08.1979;0151 22873340;;Vellmar\n"
           "Sabine;Krüger;29.01.1968;;;\n"
           "Tobias;Wagner;11.06.1990;0561 400912;t.wagner@posteo.de;Kassel\n"
           "Hannelore;Fischer;03.12.1941;0561 313377;;Lohfelden\n"
           ";;01.01.1990;;;\n";
}

// Sample calendar with half-hour appointments from next Monday on. Most titles contain the surname
// of a patient from samplePatients in varying word order; Teammeeting matches nobody.
QByteArray sampleIcs() {
    // Gives the Monday of the following week on whatever day it runs: dayOfWeek is 1 on Monday,
    // which adds 7, and 7 on Sunday, which adds 1. All events therefore lie in the future. Day 7
    // in the list is the Monday after that.
    const QDate monday = Clock::now().toLocal().date().addDays(8 - Clock::now().toLocal().date().dayOfWeek());
    const std::vector<std::tuple<QString, int, QTime>> events = {
        {u"KG Berger"_qs, 0, QTime(8, 0)},        {u"MT Hoffmann"_qs, 0, QTime(9, 30)},
        {u"Hoffmann Jürgen KG-ZNS"_qs, 1, QTime(10, 0)}, {u"Krüger Lymphdrainage"_qs, 1, QTime(14, 30)},
        {u"KG Wagner"_qs, 2, QTime(7, 30)},       {u"Fischer MT"_qs, 3, QTime(11, 0)},
        {u"Berger Anna"_qs, 4, QTime(8, 30)},     {u"Teammeeting"_qs, 4, QTime(13, 0)},
        {u"Yılmaz KG"_qs, 7, QTime(16, 0)},
    };
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n";
    // Times are written without a zone, so they count as local time. The quotes in the format keep
    // T a literal letter, and lines end in CRLF as iCalendar demands.
    for (const auto& [title, day, time] : events)
        ics += "BEGIN:VEVENT\r\nSUMMARY:" + title.toUtf8() + "\r\nDTSTART:" +
               QDateTime(monday.addDays(day), time).toString(u"yyyyMMdd'T'HHmmss"_qs).toUtf8() + "\r\nDTEND:" +
               QDateTime(monday.addDays(day), time.addSecs(1800)).toString(u"yyyyMMdd'T'HHmmss"_qs).toUtf8() +
               "\r\nEND:VEVENT\r\n";
    return ics + "END:VCALENDAR\r\n";
}

// Six patients with the ids 100 to 105. Their surnames are what the calendar titles are matched
// against, so a change here also changes which appointments find a patient.
std::vector<Patient> samplePatients() {
    std::vector<Patient> out;
    qint64 id = 100;
    for (const auto& [first, last] : std::vector<std::pair<QString, QString>>{
             {u"Anna"_qs, u"Berger"_qs}, {u"Jürgen"_qs, u"Hoffmann"_qs}, {u"Sabine"_qs, u"Krüger"_qs},
             {u"Tobias"_qs, u"Wagner"_qs}, {u"Hannelore"_qs, u"Fischer"_qs}, {u"Mehmet"_qs, u"Yılmaz"_qs}})
        out.push_back(Patient{.id = id++, .firstName = first, .lastName = last});
    return out;
}

Therapist sampleTherapist(qint64 id, QString first, QString last) {
    Therapist t;
    t.id = id;
    t.firstName = std::move(first);
    t.lastName = std::move(last);
    return t;
}

// The defaults give a wizard in which everything works. Callers name only the field that differs,
// as in {.bankFails = true}.
struct Options {
    bool holdMapping = false;
    bool withTherapists = true;
    bool bankFails = false;
};

// A wizard of a new practice moved to `step`, over sample answers instead of the dialog and the backend.
OnboardingViewModel* wizardAt(QQuickItem* root, OnboardingStep step, Options o = {}) {
    OnboardingViewModel::Dependencies d;
    d.importStep.requestMapping = [hold = o.holdMapping](QStringList) -> QCoro::Task<std::optional<PatientImportMapping>> {
        // The answer never comes: the step stays on its loading line.
        static Stream<bool> never;
        // Nothing is ever added to the stream, so the coroutine stays suspended here. The stream
        // is static because it has to outlive this call. Without hold the answer is empty, which
        // means no mapping is suggested.
        if (hold) co_await never.first();
        co_return std::nullopt;
    };
    d.importStep.importPatients = [](PatientImportBuildResult b) -> QCoro::Task<PatientImportResult> {
        // Reports one patient as already there and the rest as imported: seven patients give 6
        // imported and 1 existing. It expects at least one patient, as an empty list would give
        // -1.
        co_return PatientImportResult{.imported = int(b.patients.size()) - 1, .skipped = b.skipped, .existing = 1};
    };
    d.calendarStep.loadPatients = []() -> QCoro::Task<std::vector<Patient>> { co_return samplePatients(); };
    // withTherapists governs two sources, this loader and the therapists in the wizard's state
    // below. Both have to be empty for the view without a therapist.
    d.calendarStep.loadTherapists = [with = o.withTherapists]() -> QCoro::Task<std::vector<Therapist>> {
        if (!with) co_return std::vector<Therapist>{};
        co_return std::vector<Therapist>{sampleTherapist(1, u"Katrin"_qs, u"Vogel"_qs)};
    };
    d.connectStep.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    // Reports success without opening a browser.
    d.connectStep.openUrl = [](const QUrl&) { return true; };
    d.connectStep.bankCallbackUrl = bankCallbackAddress(u"https://app.halvex.de"_qs);
    // Answers by function name: the bank call fails or returns a form address, and any other name
    // gets the DNS records. The exception is thrown inside the coroutine, so it reaches the caller
    // where the task is awaited.
    d.connectStep.invokeFunction = [fails = o.bankFails](QString name, Json) -> QCoro::Task<Json> {
        if (name == u"connect_bank_account"_qs) {
            if (fails) throw std::runtime_error("bank_api_not_configured");
            co_return Json{{"webform_url", "https://banksapi.example/webform/abc"}};
        }
        // The three records cover the forms priority can take: left out, a number and null.
        co_return Json{{"dns_records",
                        Json::array({Json{{"type", "txt"}, {"name", "send.physio-am-markt.de"}, {"value", "v=spf1 include:amazonses.com ~all"}},
                                     Json{{"type", "mx"}, {"name", "send.physio-am-markt.de"}, {"value", "feedback-smtp.eu-west-1.amazonses.com"}, {"priority", 10}},
                                     Json{{"type", "txt"}, {"name", "resend._domainkey.physio-am-markt.de"}, {"value", "p=MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC"}, {"priority", nullptr}}})}};
    };
    auto* vm = new OnboardingViewModel([] {}, OnboardingFlags{true, true, true}, d, root);
    // Works on a copy of the state and sets it back in one go, so the wizard does not pass through
    // half-filled states.
    OnboardingState s = vm->state();
    s.officeId = 1;
    s.startMode = StartMode::own;
    s.importResult = PatientImportResult{.imported = 6};
    if (o.withTherapists)
        s.therapists = {OnboardingTherapist{.localId = 1, .firstName = u"Jonas"_qs, .lastName = u"Brandt"_qs}};
    // Position of the step in the wizard's own list, so a step in third place gives 2. The step
    // has to be in that list: if it is not, find returns the end and the index points one past the
    // last step.
    s.currentIndex = int(std::find(s.steps.begin(), s.steps.end(), step) - s.steps.begin());
    vm->setState(std::move(s));
    vm->emailInput()->setText(u"info@physio-am-markt.de"_qs);
    vm->websiteInput()->setText(u"https://www.physio-am-markt.de"_qs);
    return vm;
}

// Hands the wizard to the page and waits for the step to be drawn. Setups mostly call it last, so
// that the page starts out with the finished state.
void show(QQuickItem* root, OnboardingViewModel* vm) {
    root->setProperty("wizard", QVariant::fromValue(vm));
    settle(400);
}

ScreenshotView view(QString name, std::function<void(QQuickItem*)> setup) {
    return {std::move(name), QUrl(u"qrc:/screenshots/pages/OnboardingStepPage.qml"_qs), std::move(setup)};
}

// The task is kept in a variable while settle lets the load go on. With holdMapping the load is
// still waiting for its answer when this returns.
void importFile(OnboardingViewModel* vm, QString name, QByteArray bytes) {
    auto task = vm->importStep()->loadFile(OnboardingPickedFile{std::move(name), std::move(bytes)});
    settle(100);
}

void calendarFile(OnboardingViewModel* vm) {
    auto task = vm->calendarStep()->loadFile(OnboardingPickedFile{u"praxis-kalender.ics"_qs, sampleIcs()});
    settle(100);
}

}  // namespace

std::vector<ScreenshotView> onboardingImportScreenshotViews() {
    using S = OnboardingStep;
    std::vector<ScreenshotView> views;
    views.push_back(view(u"onboarding_import_idle"_qs, [](QQuickItem* r) { show(r, wizardAt(r, S::import)); }));
    views.push_back(view(u"onboarding_import_error"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        // A header line with no rows under it, which leaves the import nothing to read.
        importFile(vm, u"kopfzeile.csv"_qs, "Vorname;Nachname\n");
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_import_mapping"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import, {.holdMapping = true});
        importFile(vm, u"patienten.csv"_qs, samplePatientCsv());
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_import_preview"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        importFile(vm, u"patienten.csv"_qs, samplePatientCsv());
        show(r, vm);
    }));
    // Cells the patient page refuses, named under the preview.
    views.push_back(view(u"onboarding_import_preview_refused"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        // Only Lena's row is bad, with four faults: 31 February does not exist, the postcode has a
        // letter, the phone is a word and the address lacks a top-level domain. The rows around it
        // show that good cells still come through.
        importFile(vm, u"patienten.csv"_qs,
                   "Vorname;Nachname;Geburtsdatum;PLZ;Telefon;E-Mail;Ort\n"
                   "Anna;Berger;05.03.1961;34117;0561 771203;anna.berger@web.de;Kassel\n"
                   "Lena;Brandt;31.02.1980;7909A;abc;lena@brandt;Freiburg\n"
                   "Jürgen;Hoffmann;17.11.1954;34225;0561 928811;;Baunatal\n");
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_import_no_names"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        // Neither the headings nor the cells point to a name, and the sample mapping answer is
        // empty, so nothing fills the gap.
        importFile(vm, u"export.xlsx.csv"_qs, "Spalte A;Spalte B\nrot;eins\nblau;zwei\n");
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_import_importing"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        // The phase is set by hand because the sample import answers at once and would be past
        // this phase before the shot.
        OnboardingState s = vm->state();
        s.importPhase = OnboardingImportPhase::importing;
        vm->setState(std::move(s));
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_import_finished"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::import);
        importFile(vm, u"patienten.csv"_qs, samplePatientCsv());
        // Runs on the rows loaded just before, so the file has to be read first. The counts shown
        // come from importPatients in wizardAt.
        auto task = vm->importStep()->runImportTask();
        settle(100);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_calendar_idle"_qs, [](QQuickItem* r) { show(r, wizardAt(r, S::calendarImport)); }));
    views.push_back(view(u"onboarding_calendar_loaded"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::calendarImport);
        calendarFile(vm);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_calendar_unmatched"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::calendarImport);
        // The title matches none of the six sample patients, and the date far ahead keeps the
        // appointment from ever counting as past.
        auto task = vm->calendarStep()->loadFile(OnboardingPickedFile{
            u"privat.ics"_qs, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Zahnarzt\r\nDTSTART:20991231T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"});
        settle(100);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_calendar_partly_read"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::calendarImport);
        // The sample with a cancelled appointment and four that cannot be read.
        const QByteArray day = Clock::now().toLocal().date().addDays(3).toString(u"yyyyMMdd"_qs).toUtf8();
        QByteArray ics = sampleIcs();
        // Takes off the closing line so that more events can be added inside the calendar; it is
        // put back when the file is loaded.
        ics.chop(QByteArrayLiteral("END:VCALENDAR\r\n").size());
        ics += "BEGIN:VEVENT\r\nSUMMARY:KG Wagner\r\nSTATUS:CANCELLED\r\nDTSTART:" + day + "T090000\r\nEND:VEVENT\r\n";
        // The hour 25 does not exist, so these four times cannot be read. A long and an empty
        // title show how the list copes with both. The first literal is wrapped in QByteArray
        // because two char pointers cannot be added.
        for (const char* title : {"MT Hoffmann", "Lymphdrainage Krüger – Nachsorge nach Knie-OP links", "", "KG Berger"})
            ics += QByteArray("BEGIN:VEVENT\r\nSUMMARY:") + title + "\r\nDTSTART:" + day + "T253000\r\nEND:VEVENT\r\n";
        auto task = vm->calendarStep()->loadFile(OnboardingPickedFile{u"praxis-kalender.ics"_qs, ics + "END:VCALENDAR\r\n"});
        settle(100);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_calendar_no_therapist"_qs, [](QQuickItem* r) {
        // The calendar is the same as in the loaded view; only the missing therapist makes the
        // difference.
        auto* vm = wizardAt(r, S::calendarImport, {.withTherapists = false});
        calendarFile(vm);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_calendar_help"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::calendarImport);
        show(r, vm);
        // Called after show, unlike the loads in the other setups, so the step is already on the
        // page when the help opens over it.
        vm->calendarStep()->showExportHelp();
        settle(400);
    }));
    views.push_back(view(u"onboarding_bank"_qs, [](QQuickItem* r) { show(r, wizardAt(r, S::bankConnect)); }));
    views.push_back(view(u"onboarding_bank_started"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::bankConnect);
        auto task = vm->connectStep()->startBankConnectTask();
        settle(100);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_bank_error"_qs, [](QQuickItem* r) {
        // Makes connect_bank_account throw, so the same start as in the view before ends in the
        // error state.
        auto* vm = wizardAt(r, S::bankConnect, {.bankFails = true});
        auto task = vm->connectStep()->startBankConnectTask();
        settle(100);
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_domain"_qs, [](QQuickItem* r) { show(r, wizardAt(r, S::domainConnect)); }));
    views.push_back(view(u"onboarding_domain_free_mail"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::domainConnect);
        // An address at a free mail provider, whose domain the practice cannot set records for.
        // There is no extra settle here; the one in show has to be enough.
        vm->senderEmailInput()->setText(u"physio.markt@gmx.de"_qs);
        auto task = vm->connectStep()->startDomainConnectTask();
        show(r, vm);
    }));
    views.push_back(view(u"onboarding_domain_connected"_qs, [](QQuickItem* r) {
        auto* vm = wizardAt(r, S::domainConnect);
        // An address at the practice's own domain, so the start goes through to the DNS records
        // from invokeFunction.
        vm->senderEmailInput()->setText(u"praxis@physio-am-markt.de"_qs);
        auto task = vm->connectStep()->startDomainConnectTask();
        settle(100);
        show(r, vm);
    }));
    return views;
}

}  // namespace halvex::screenshots
