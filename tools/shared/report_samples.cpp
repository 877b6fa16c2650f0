/*
 * Opens the report page over an in-memory draft store and two coroutines that succeed, fail or
 * hang, depending on the kind. The draft service and the save counter are shared by all samples in
 * the process, so opening one starts by resetting the counter and clearing the draft. The page
 * gets its view model first; the "ai" and "saving" kinds then set a text and start the action on
 * the open page.
 */
#include "report_samples.h"

#include "core/timer_source.h"
#include "data/crypto/field_crypto.h"
#include "data/services/preferences/preferences.h"
#include "data/services/report_drafts/report_draft_service.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace halvex::samples {

namespace {

// Prefs and crypto come before the service, which is given both: statics are destroyed in reverse
// order, so the service goes first.
ReportDraftServiceImpl& drafts() {
    static InMemoryPreferences prefs;
    static const FieldCrypto crypto = FieldCrypto::fromHex(QString(64, u'b'));
    static ReportDraftServiceImpl service(prefs, &crypto);
    return service;
}

int g_saves = 0;

QCoro::Task<void> never() { co_await QCoro::sleepFor(std::chrono::hours(24)); }

// Takes the text by value because a coroutine may resume after the caller's arguments are gone. A
// throw reaches whoever awaits the task.
QCoro::Task<std::optional<QString>> improve(bool hangs, bool fails, QString text) {
    if (hangs) co_await never();
    if (fails) throw std::runtime_error("sample failure");
    co_return u"Verbesserter Bericht: "_qs + text;
}

QCoro::Task<UpdateResult> store(bool hangs, bool fails) {
    // Counted before the wait, so a hanging or failing save is counted too.
    ++g_saves;
    if (hangs) co_await never();
    co_return fails ? UpdateResult::Failed : UpdateResult::Updated;
}

}  // namespace

int sampleReportSaves() { return g_saves; }

void openSampleReport(ReportPage& page, const QString& kind) {
    const qint64 id = 4711;
    g_saves = 0;
    // Has to come before the save below: the service outlives the page, and a draft left under the
    // same id could turn up in the next sample.
    QCoro::waitFor(drafts().clear(id));
    const bool written = kind == u"written" || kind == u"draft";
    if (kind == u"draft")
        QCoro::waitFor(drafts().save(id, u"Patientin berichtet über deutlich weniger Schmerzen im linken Knie. Übungen "
                                          u"zur Kräftigung des Quadrizeps fortgesetzt, Gangbild sicherer."_qs));
    const bool hangs = kind == u"ai" || kind == u"saving";
    const bool fails = kind == u"failing";
    ReportViewModel::Dependencies deps;
    deps.drafts = &drafts();
    deps.improve = [hangs, fails](QString text, QString) { return improve(hangs, fails, std::move(text)); };
    deps.updateAppointment = [hangs, fails](qint64, Json) { return store(hangs, fails); };
    auto vm = std::make_unique<ReportViewModel>(
        ReportViewModel::Inputs{.appointmentId = id,
                                .appointmentStatus = u"planned"_qs,
                                .finding = u"Gonarthrose links"_qs,
                                .initialReport = written ? std::optional(u"Erstbefund: Beugung links 90°, Schwellung medial."_qs)
                                                         : std::nullopt,
                                .previousReport = written ? std::nullopt
                                                          : std::optional(u"Vorbericht: Kniegelenk frei beweglich, leichte Schwellung."_qs)},
        std::move(deps));
    // Kept because vm is null after the move; it is valid as long as the page holds the view
    // model.
    ReportViewModel* raw = vm.get();
    page.open(std::move(vm), ReportPage::titleFor(u"11.03.2026 10:00"_qs, u"02.03.2026"_qs));
    if (kind == u"ai") {
        raw->reportController.setText(u"knie besser, übungen gemacht, gangbild sicherer"_qs);
        page.improveWithAi();
    }
    if (kind == u"saving") {
        raw->reportController.setText(u"Gut mobilisiert."_qs);
        page.save();
    }
}

}  // namespace halvex::samples
