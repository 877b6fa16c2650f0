/*
 * Runs the GKV tab's model, and in three tests its QML view, against a scripted billing service,
 * recorded toasts and a recorded file output. The fixture seeds two insurer groups and one
 * submitted run, and the expected texts and sums follow from those numbers. Actions that ask the
 * user are started first, answered through answer() and only then awaited; awaiting them earlier
 * would wait for a dialog that nobody closes. Results are read back through the model's maps, the
 * fake's records and the toasts.
 */
#include "ui/office/screens/invoice/views/invoice_gkv_tab_model.h"

#include "core/confirmed_writes.h"
#include "core/stream.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "utils/document_output.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QJSValue>
#include <QQmlComponent>
#include <QQuickItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace halvex {
namespace {

using test::await;

// Built in local time because the tab formats its dates after toLocal(); the expected days then
// hold in the time zone of the machine that runs the test.
Timestamp local(int y, int m, int d, int hh = 0) { return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, 0)); }

// The one position has two treatment dates, so the total is twice unitCents: 2500 gives 50,00 €.
// The IK also picks the insurer name, so entries with and without an IK land in different groups.
GkvBillablePrescription billable(qint64 id, const char* patient, std::optional<QString> ik, qint64 unitCents,
                                 std::vector<GkvValidationIssue> issues = {}) {
    return GkvBillablePrescription{
        .prescription = Prescription{.id = id, .date = local(2025, 3, 1), .firstName = QString::fromUtf8(patient)},
        .insurerName = ik ? u"AOK Nordost"_qs : u"BKK Muster"_qs,
        .insurerIk = ik,
        .positions = {GkvBillingPosition{u"X0501"_qs, u"KG"_qs, {local(2025, 3, 3, 9), local(2025, 3, 10, 9)}, unitCents}},
        .issues = std::move(issues),
        .coPaymentCents = 1500,
        .coPaymentMark = 1,
    };
}

// An error makes the prescription not ready, so it is left out of the run and out of the button's
// sum.
const GkvValidationIssue kLanr{GkvIssueSeverity::error, u"doctor_lanr"_qs, u"Arztnummer (LANR) fehlt."_qs};
const GkvValidationIssue kNoIk{GkvIssueSeverity::error, u"insurer_ik"_qs,
                               u"Kostenträger-IK unbekannt — Versicherung stimmt mit keinem importierten Kostenträger überein."_qs};
// Only a warning: the prescription stays ready and is billed, but its pill turns teal.
const GkvValidationIssue kOpen{GkvIssueSeverity::warning, u"co_payment_open"_qs, u"Zuzahlung offen."_qs};

// Stands in for the service with lists held in memory. The flags are read when a call runs, so a
// test can load successfully first and switch on a failure afterwards.
struct FakeBilling final : GkvBillingService {
    std::vector<GkvBillablePrescription> list;
    std::vector<GkvBillingRun> stored;
    // The prescription ids of each createRun() call that got past throwRun, refused calls
    // included.
    std::vector<std::vector<qint64>> created;
    std::vector<std::pair<qint64, QString>> statuses;
    bool failLoad = false, refuseRun = false, throwRun = false, refuseStatus = false, throwRebuild = false;
    // Counts failed loads as well, since it is raised before failLoad is looked at.
    int loads = 0;
    // When set, a run is created once this opens.
    std::optional<Stream<bool>> runGate;

    QCoro::Task<std::vector<GkvBillablePrescription>> computeBillable() override {
        ++loads;
        if (failLoad) throw std::runtime_error("cache gone");
        co_return std::vector<GkvBillablePrescription>(list);
    }
    QCoro::Task<std::optional<GkvCreatedRun>> createRun(std::vector<GkvBillablePrescription> ps) override {
        // Waits before anything is recorded, so while the gate is closed the run is pending and
        // created is still empty.
        if (runGate) co_await runGate->first();
        if (throwRun) throw std::runtime_error("no practice");
        std::vector<qint64> ids;
        for (const auto& p : ps) ids.push_back(*p.prescription.id);
        created.push_back(ids);
        if (refuseRun) co_return std::nullopt;
        // Id and creation date are fixed, which makes the run number GKV-42 and the date 20250314
        // in the file name predictable.
        GkvBillingRun run{.id = 42, .createdAt = local(2025, 3, 14, 10), .insurerName = ps.front().insurerName,
                          .insurerIk = ps.front().insurerIk, .status = u"created"_qs};
        for (qint64 id : ids) run.prescriptionIds << QString::number(id);
        // At the front, so a new run takes index 0 in the tab after the next load and the seeded
        // run moves down.
        stored.insert(stored.begin(), run);
        // The text comes from the real export builder, so the saved bytes can be checked for its
        // header.
        co_return GkvCreatedRun{.csv = GkvBilling::buildExportCsv(ps, QString()), .run = run};
    }
    // Copies: a member named in co_return would be moved from.
    QCoro::Task<std::vector<GkvBillingRun>> loadRuns() override { co_return std::vector<GkvBillingRun>(stored); }
    QCoro::Task<bool> updateRunStatus(GkvBillingRun run, QString status) override {
        statuses.push_back({*run.id, status});
        if (refuseStatus) co_return false;
        for (auto& r : stored)
            if (r.id == run.id) r.status = status;
        co_return true;
    }
    QCoro::Task<QString> rebuildCsv(GkvBillingRun) override {
        if (throwRebuild) throw std::runtime_error("cache gone");
        // One short word is enough: the saved file must then be exactly the byte order mark
        // followed by this text.
        co_return u"praxis_ik"_qs;
    }
};

struct OfficeWithoutIk final : test::FixedOffice {
    // An office record that exists but has no IK, so the hint comes from the empty number and not
    // from a missing record.
    QCoro::Task<std::optional<Office>> getOffice() override { co_return Office{}; }
};

struct RecordingOutput final : DocumentOutput {
    struct Saved {
        QString title, name, extension;
        QByteArray bytes;
    };
    std::vector<Saved> saved;
    bool cancel = false, fail = false;
    QCoro::Task<void> print(QByteArray, QString) override { co_return; }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString title, QString name, QString extension, QByteArray bytes) override {
        // Failure is tested before cancelling: a throw stands for a file that was not written,
        // false for a user who gave up. Neither leaves an entry in saved.
        if (fail) throw std::runtime_error("Datei nicht gespeichert");
        if (cancel) co_return false;
        saved.push_back({title, name, extension, bytes});
        co_return true;
    }
};

class InvoiceGkvTabTest : public test::DialogWindowTest {
public:
    void SetUp() override {
        DialogWindowTest::SetUp();
        DocumentOutput::setShared(output);
        // Group 0 holds ids 1, 2 and 3 with 50,00 €, 60,00 € and 20,00 €, of which 2 lacks its
        // LANR; its ready sum is 70,00 €. Group 1 holds id 4 alone, formed by name and ready in
        // spite of its warning.
        billing.list = {billable(1, "Jürgen", u"109519005"_qs, 2500), billable(2, "Anna", u"109519005"_qs, 3000, {kLanr}),
                        billable(3, "Lena", u"109519005"_qs, 1000), billable(4, "Ida", std::nullopt, 2000, {kOpen})};
        // The claimed amount is 9000 - 1000 = 8000 cents. The status "submitted" makes this run
        // one that can be settled.
        billing.stored = {GkvBillingRun{.id = 7, .createdAt = local(2025, 2, 3, 8), .insurerName = u"BARMER"_qs,
                                        .prescriptionIds = {u"11"_qs}, .totalCents = 9000, .coPaymentCents = 1000,
                                        .status = u"submitted"_qs}};
        tab.setServices(&billing, &office);
        tab.setRunsChangedCallback([this] { ++runsChanged; });
        tab.attach(&view);
    }
    void TearDown() override {
        // The output is shared by the whole process, so it is taken back here and does not reach
        // the next test.
        DocumentOutput::setShared(nullptr);
        DialogWindowTest::TearDown();
    }
    // Answers the dialog that the running action opened.
    void answer(bool confirm) {
        // The caller must have started the action already; its coroutine runs at once up to the
        // dialog. In a helper the assertion returns from the helper only, and the test itself goes
        // on.
        QQuickItem* dialog = topView();
        ASSERT_TRUE(dialog);
        QMetaObject::invokeMethod(dialog, confirm ? "confirm" : "cancel");
    }
    // value() gives an empty variant for an index out of range, so a missing group shows up as a
    // failed comparison and not as a crash.
    QVariantMap group(int i) const { return tab.groups().value(i).toMap(); }
    QVariantMap row(int g, int r) const { return group(g)[u"rows"_qs].toList().value(r).toMap(); }

    test::RecordingToasts toasts;
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    FakeBilling billing;
    OfficeWithoutIk office;
    // Declared before tab and therefore destroyed after it, so this tab does not count as gone
    // during a test.
    QObject view;
    InvoiceGkvTabModel tab;
    int runsChanged = 0;
};

// Checks what one load turns into: grouping, texts, sums, the three pill states and the flags of
// the runs.
TEST_F(InvoiceGkvTabTest, GroupsPillsIkHintAndRuns) {
    // True before the first load, because the model starts out in the loading state.
    EXPECT_TRUE(tab.loading());
    await(tab.load());
    EXPECT_FALSE(tab.loading());
    EXPECT_TRUE(tab.ikMissing());
    ASSERT_EQ(tab.groups().size(), 2);
    EXPECT_EQ(group(0)[u"title"_qs], u"AOK Nordost"_qs);
    EXPECT_EQ(group(0)[u"subtitle"_qs], u"IK 109519005 · 3 Rezepte"_qs);
    // 2 × 2500 + 2 × 1000 = 7000 cents. Prescription 2 is counted in the subtitle but not here.
    EXPECT_EQ(group(0)[u"buttonLabel"_qs], u"2 abrechnen (70,00 €)"_qs);
    EXPECT_EQ(group(1)[u"subtitle"_qs], u"1 Rezept · Kostenträger-IK unbekannt"_qs);

    struct Pill {
        int g, r;
        const char* label;
        QRgb color;
        QString tooltip;
    };
    // One row for each branch of statusOf(): ready without issues, not ready, and ready with a
    // warning.
    for (const Pill& p : {Pill{0, 0, "Bereit", 0xFF318843, {}}, Pill{0, 1, "Angaben fehlen", 0xFFC34A36, kLanr.message},
                          Pill{1, 0, "Bereit", 0xFF008EA8, kOpen.message}}) {
        EXPECT_EQ(row(p.g, p.r)[u"statusLabel"_qs], QString::fromUtf8(p.label)) << p.g << p.r;
        // rgba() includes the alpha byte, so a colour that lost its opacity would fail as well.
        EXPECT_EQ(row(p.g, p.r)[u"statusColor"_qs].value<QColor>().rgba(), p.color) << p.g << p.r;
        EXPECT_EQ(row(p.g, p.r)[u"statusTooltip"_qs], p.tooltip) << p.g << p.r;
    }
    EXPECT_EQ(row(0, 0)[u"patient"_qs], u"Jürgen"_qs);
    EXPECT_EQ(row(0, 0)[u"date"_qs], u"01.03.2025"_qs);
    EXPECT_EQ(row(0, 0)[u"treatments"_qs], u"2"_qs);
    EXPECT_EQ(row(0, 0)[u"coPayment"_qs], u"15,00 €"_qs);
    // 2 × 2500 cents; the co-payment of 15,00 € is shown beside it and not subtracted.
    EXPECT_EQ(row(0, 0)[u"amount"_qs], u"50,00 €"_qs);

    EXPECT_EQ(tab.runsSubtitle(), u"1 Lauf"_qs);
    const QVariantMap run = tab.runs().value(0).toMap();
    EXPECT_EQ(run[u"number"_qs], u"GKV-7"_qs);
    EXPECT_EQ(run[u"date"_qs], u"03.02.2025"_qs);
    EXPECT_EQ(run[u"claimed"_qs], u"80,00 €"_qs);
    EXPECT_EQ(run[u"statusLabel"_qs], u"Eingereicht"_qs);
    EXPECT_FALSE(run[u"canSubmit"_qs].toBool());
    EXPECT_TRUE(run[u"canSettle"_qs].toBool());
}

// Goes through createRun() three times: cancelled in the question, confirmed and saved, confirmed
// with the save cancelled.
TEST_F(InvoiceGkvTabTest, CreatingARunSavesItsFileAndReloads) {
    await(tab.load());
    // The task is kept in a variable because the answer has to come between starting and awaiting
    // it.
    auto cancelled = tab.createRun(0);
    answer(false);
    await(std::move(cancelled));
    EXPECT_TRUE(billing.created.empty());

    auto creating = tab.createRun(0);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), u"Abrechnung erstellen?"_qs);
    EXPECT_EQ(dialog->property("message").toString(),
              u"2 Rezepte für \"AOK Nordost\" werden zu einer Sammelabrechnung über 70,00 € zusammengefasst. Die "
              u"Exportdatei wird anschließend gespeichert und beim Rechenzentrum eingereicht."_qs);
    answer(true);
    await(std::move(creating));
    ASSERT_EQ(billing.created.size(), 1u);
    // Prescription 2 belongs to the group but is not ready, so it must not reach the service.
    EXPECT_EQ(billing.created[0], (std::vector<qint64>{1, 3}));
    ASSERT_EQ(output->saved.size(), 1u);
    EXPECT_EQ(output->saved[0].title, u"GKV-Abrechnung speichern"_qs);
    // Run number, insurer IK and creation date, all taken from the run the service returned.
    EXPECT_EQ(output->saved[0].name, u"gkv_abrechnung_GKV-42_109519005_20250314.csv"_qs);
    EXPECT_EQ(output->saved[0].extension, u"csv"_qs);
    // The three escapes are the UTF-8 byte order mark. The hex escape ends at the p, which is no
    // hex digit; a text starting with a to f would have to be split into two literals.
    EXPECT_TRUE(output->saved[0].bytes.startsWith("\xEF\xBB\xBFpraxis_ik;"));
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Abrechnungslauf GKV-42 erstellt."_qs});
    // One call for two attempts: the cancelled one must not move the counters.
    EXPECT_EQ(runsChanged, 1);
    EXPECT_FALSE(tab.busy());
    // The seeded run and the new one; the second is visible only because createRun() loads again.
    EXPECT_EQ(tab.runs().size(), 2);
    EXPECT_EQ(tab.runsSubtitle(), u"2 Läufe"_qs);

    // A cancelled save still leaves the run created.
    output->cancel = true;
    // The fake does not remove billed prescriptions from its list, so the same group can be billed
    // once more.
    auto unsaved = tab.createRun(0);
    answer(true);
    await(std::move(unsaved));
    EXPECT_EQ(billing.created.size(), 2u);
    EXPECT_EQ(toasts.of(u"info"_qs).size(), 2);
    // Giving up in the save dialog is the user's choice and no failure, so there are two success
    // messages and no error.
    EXPECT_TRUE(toasts.of(u"error"_qs).isEmpty());
}

// The tab goes while its run is being created: the run is one confirmed job that ends (quitting waits for
// it), its file is not offered to a tab that went, and its outcome is still told (a refusal in the shell).
TEST_F(InvoiceGkvTabTest, ARunWhoseTabGoesWhileItIsCreatedEndsAndTellsItsOutcome) {
    // Both outcomes are run, because the success and the refusal message take different ways
    // through the job.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "created");
        billing.refuseRun = refused;
        // The records are shared by the two rounds; without clearing them the second would count
        // the first one's entries.
        billing.created.clear();
        output->saved.clear();
        toasts.shown.clear();
        // A page and a model of its own, since the fixture's members cannot be destroyed in the
        // middle of a test.
        auto page = std::make_unique<QObject>();
        auto gone = std::make_unique<InvoiceGkvTabModel>();
        gone->setServices(&billing, &office);
        gone->attach(page.get());
        test::await(gone->load());
        // Opened only after the tab is gone, so the service call is certain to be pending at that
        // moment.
        billing.runGate = Stream<bool>();
        auto creating = gone->createRun(0);
        answer(true);
        // The job must be running before the model is destroyed. Otherwise createRun() would stop
        // at its own check after the dialog, and no run would be started at all.
        ASSERT_TRUE(test::spinUntil([] { return ConfirmedWrites::shared().isRunning(u"GKV-Abrechnungslauf"_qs); }));
        gone.reset();
        page.reset();
        billing.runGate->add(true);
        // The tab's coroutine still comes to its end: it finds its model gone after the job and
        // returns. The job's own end is awaited separately on the next line.
        test::await(std::move(creating));
        test::await(ConfirmedWrites::shared().idle());
        billing.runGate.reset();
        // Holds for the refusal too, as the fake records the ids before it refuses.
        EXPECT_EQ(billing.created.size(), 1u);
        EXPECT_TRUE(output->saved.empty());
        if (refused)
            EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Abrechnungslauf konnte nicht erstellt werden."_qs});
        else
            EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Abrechnungslauf GKV-42 erstellt."_qs});
    }
}

// Group 1 has one ready prescription of 2 × 2000 = 4000 cents. The noun and the verb both change
// with the count, hence the whole message is compared.
TEST_F(InvoiceGkvTabTest, ASingleReadyPrescriptionIsNamedInTheSingular) {
    await(tab.load());
    auto creating = tab.createRun(1);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("message").toString(),
              u"1 Rezept für \"BKK Muster\" wird zu einer Sammelabrechnung über 40,00 € zusammengefasst. Die "
              u"Exportdatei wird anschließend gespeichert und beim Rechenzentrum eingereicht."_qs);
    answer(false);
    await(std::move(creating));
    EXPECT_TRUE(billing.created.empty());
}

// A table of failures, each with the action that meets it. After every one the message must have
// been shown, the tab must be usable again and its lists must be as long as before.
TEST_F(InvoiceGkvTabTest, EveryFailureShowsItsToast) {
    struct Case {
        const char* name;
        // Switches on the failure; it runs after the case's preparing load, which has to succeed.
        std::function<void(InvoiceGkvTabTest&)> arrange;
        std::function<QCoro::Task<void>(InvoiceGkvTabTest&)> act;
        // Whether the action asks first. Downloads and loading open no alert, and answering one
        // that is not there would fail the case.
        bool confirm;
        QString error;
    };
    const auto create = [](InvoiceGkvTabTest& t) { return t.tab.createRun(0); };
    const std::vector<Case> cases = {
        {"the backend refuses the run", [](auto& t) { t.billing.refuseRun = true; }, create, true,
         u"Abrechnungslauf konnte nicht erstellt werden."_qs},
        {"creating the run throws", [](auto& t) { t.billing.throwRun = true; }, create, true,
         u"Abrechnungslauf konnte nicht erstellt werden."_qs},
        {"the file cannot be written", [](auto& t) { t.output->fail = true; }, create, true,
         u"Exportdatei konnte nicht gespeichert werden."_qs},
        {"the status is not stored", [](auto& t) { t.billing.refuseStatus = true; },
         [](auto& t) { return t.tab.setRunStatus(0, u"paid"_qs); }, true, u"Status konnte nicht geändert werden."_qs},
        {"the file of a run cannot be rebuilt", [](auto& t) { t.billing.throwRebuild = true; },
         [](auto& t) { return t.tab.downloadRun(0); }, false, u"Exportdatei konnte nicht gespeichert werden."_qs},
        {"saving a run's file fails", [](auto& t) { t.output->fail = true; },
         [](auto& t) { return t.tab.downloadRun(0); }, false, u"Exportdatei konnte nicht gespeichert werden."_qs},
        {"loading fails", [](auto& t) { t.billing.failLoad = true; }, [](auto& t) { return t.tab.load(); }, false,
         u"GKV-Abrechnung konnte nicht geladen werden."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All switches are turned off so that a case meets only its own failure.
        billing.refuseRun = billing.throwRun = billing.refuseStatus = billing.throwRebuild = billing.failLoad = false;
        output->fail = false;
        await(tab.load());
        const auto groupsBefore = tab.groups().size();
        // Cleared after the load and before the action, so an error found later stems from this
        // case.
        toasts.shown.clear();
        c.arrange(*this);
        auto running = c.act(*this);
        if (c.confirm) answer(true);
        await(std::move(running));
        // Looks for the message among others: when only the file fails, the success message of the
        // run is shown as well.
        EXPECT_TRUE(toasts.has(u"error"_qs, c.error)) << toasts.of(u"error"_qs).join(u" | "_qs).toStdString();
        EXPECT_FALSE(tab.busy());
        EXPECT_FALSE(tab.loading());
        EXPECT_EQ(tab.groups().size(), groupsBefore);  // the previous lists stay
    }
}

// Uses the real desktop output on a temporary folder. A save that fails must leave the old file as
// it was and no stray file beside it; a save that succeeds must replace the whole content.
TEST_F(InvoiceGkvTabTest, TheDesktopSaveWritesWholeFilesOnly) {
    auto desktop = std::make_shared<DesktopDocumentOutput>();
    DocumentOutput::setShared(desktop);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"gkv_abrechnung_GKV-7_ohne-ik_20250203.csv"_qs);
    {
        // Known old content, so a file that was emptied or half written would be noticed. The
        // inner block closes the file before the saves begin.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // Saves to the path; a failure's reason is returned from the dialog that names it, which is then
    // left with "Abbrechen".
    const auto saveTo = [&](const QString& path) {
        auto saving = tab.downloadRun(0);
        QQuickItem* dialog = topView();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return a string.
        EXPECT_TRUE(dialog);
        if (!dialog) return QString();
        EXPECT_EQ(dialog->property("title").toString(), u"GKV-Abrechnung speichern"_qs);
        EXPECT_EQ(dialog->property("extension").toString(), u"csv"_qs);
        // Plays the part of the user picking a path in the save dialog.
        DialogHost::shared().closeDialogOf(dialog, QUrl::fromLocalFile(path).toString(), true);
        QString failure;
        // Two ends are possible: the save has finished, or an alert is open and keeps the download
        // suspended. Awaiting the task directly would hang in the second case.
        test::spinUntil([&] {
            const auto views = DialogHost::shared().openViews();
            return saving.isReady() || (!views.isEmpty() && views.last()->objectName() == u"dialogAlert"_qs);
        });
        if (!saving.isReady()) {
            QQuickItem* alert = DialogHost::shared().openViews().last();
            EXPECT_EQ(alert->property("title").toString(), u"Datei nicht gespeichert"_qs);
            failure = alert->property("message").toString();
            // The alert has to be dismissed before the task is awaited, since the download goes on
            // only after it.
            QMetaObject::invokeMethod(alert, "cancel");
        }
        await(std::move(saving));
        return failure;
    };
    const auto contents = [](const QString& path) {
        QFile f(path);
        // An unreadable or missing file gives empty bytes, which differ from every content
        // expected below.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    await(tab.load());

    // A folder that cannot be written (missing, or read-only for a user other than root).
    EXPECT_EQ(saveTo(dir.filePath(u"fehlt/x.csv"_qs)), u"Den Ordner „%1“ gibt es nicht."_qs.arg(dir.filePath(u"fehlt"_qs)));
    // Root may write regardless of the permission bits, so the read-only folder proves nothing
    // there.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(saveTo(target), u"Im Ordner „%1“ darf nicht geschrieben werden."_qs.arg(dir.path()));
        // Write permission is given back, as the successful save below and the removal of the
        // temporary folder need it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The output explained the failure in its own alert, and leaving that counts as giving up, so
    // the tab adds no message.
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_EQ(contents(target), QByteArray("alt"));
    // The single entry shows that no temporary file was left behind by the failed attempts.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});

    EXPECT_EQ(saveTo(target), QString());
    EXPECT_TRUE(toasts.shown.empty());
    // The new text is shorter or longer than the old one without trace of it: exactly the byte
    // order mark and what rebuildCsv() returned.
    EXPECT_EQ(contents(target), QByteArray("\xEF\xBB\xBFpraxis_ik"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
}

// Every object inside the item tree below root with the object name.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    // Goes depth first in child order, each match before its own descendants, which lets the tests
    // index rows and pills from top to bottom. Hidden items are found too, and root itself is not
    // tested.
    QList<QQuickItem*> out;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) out << child;
        out += itemsNamed(child, name);
    }
    return out;
}

// Checks the view built on its own model instance, from the loading state through the drawn rows
// to a run created by its button.
TEST_F(InvoiceGkvTabTest, TheViewShowsHintGroupsButtonsAndRunActions) {
    QQmlComponent component(engine.get());
    // autoLoad is off because the test has to set its services before the first load, which it
    // starts itself.
    component.setData("import QtQuick\nimport Halvex\nInvoiceGkvTab { width: 1200; height: 1600; autoLoad: false }", QUrl());
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setParentItem(window->contentItem());
    auto* model = qobject_cast<InvoiceGkvTabModel*>(view->property("model").value<QObject*>());
    ASSERT_TRUE(model);
    int refreshed = 0;
    model->setServices(&billing, &office);
    model->setRunsChangedCallback([&] { ++refreshed; });
    EXPECT_TRUE(itemsNamed(view.get(), u"gkvLoading"_qs).value(0)->isVisible());
    await(model->load());
    // The bindings and the rows made from the lists follow changed() only as events are processed.
    test::spinFor(50);

    EXPECT_TRUE(itemsNamed(view.get(), u"gkvIkHint"_qs).value(0)->isVisible());
    EXPECT_FALSE(itemsNamed(view.get(), u"gkvEmptyHint"_qs).value(0)->isVisible());
    EXPECT_EQ(itemsNamed(view.get(), u"gkvGroup"_qs).size(), 2);
    EXPECT_EQ(itemsNamed(view.get(), u"gkvPrescriptionRow"_qs).size(), 4);
    const auto buttons = itemsNamed(view.get(), u"gkvCreateRun"_qs);
    ASSERT_EQ(buttons.size(), 2);  // both groups hold a ready prescription
    EXPECT_EQ(buttons[0]->property("label").toString(), u"2 abrechnen (70,00 €)"_qs);
    const auto pills = itemsNamed(view.get(), u"gkvStatusPill"_qs);
    ASSERT_EQ(pills.size(), 4);
    // Pills come in row order across the groups, so index 1 is prescription 2 with the missing
    // LANR.
    EXPECT_EQ(pills[1]->property("label").toString(), u"Angaben fehlen"_qs);
    EXPECT_EQ(pills[1]->property("tooltip").toString(), kLanr.message);
    EXPECT_EQ(itemsNamed(view.get(), u"gkvRunRow"_qs).size(), 1);
    // A submitted run offers the file, "paid" and "rejected", not "submitted".
    EXPECT_TRUE(itemsNamed(view.get(), u"gkvPaidRun"_qs).value(0)->parentItem()->isVisible());
    EXPECT_FALSE(itemsNamed(view.get(), u"gkvSubmitRun"_qs).value(0)->parentItem()->isVisible());

    // The group's button creates the run of its ready prescriptions.
    QJSValue press = buttons[0]->property("pressAction").value<QJSValue>();
    ASSERT_TRUE(press.isCallable());
    press.call();
    answer(true);
    // The press gives back no task to await, so the test polls until the run is recorded and the
    // reload that follows it has ended.
    ASSERT_TRUE(test::spinUntil([&] { return billing.created.size() == 1 && !model->busy() && !model->loading(); }));
    // The model can be done before the view has built the new row. The result is not checked here,
    // as the comparison below does that.
    test::spinUntil([&] { return itemsNamed(view.get(), u"gkvRunRow"_qs).size() == 2; }, 20000);
    EXPECT_EQ(billing.created[0], (std::vector<qint64>{1, 3}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(itemsNamed(view.get(), u"gkvRunRow"_qs).size(), 2);
}

// A group whose insurer matched no imported one leads to the master-data import, for those who may
// import; back from it the tab loads anew.
TEST_F(InvoiceGkvTabTest, AGroupWithoutInsurerIkOpensTheImportForThoseWhoMayImport) {
    // Prescription 5 is blocked by the missing IK and forms group 1; group 0 has its IK and serves
    // as the counterpart.
    billing.list = {billable(1, "Jürgen", u"109519005"_qs, 2500), billable(5, "Ida", std::nullopt, 2000, {kNoIk})};
    Session session;
    session.accessToken = u"token"_qs;
    session.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
    // Both guards of the router read this session, which names a user and an office.
    const SessionSource source = [&] { return std::optional<Session>(session); };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.start();

    QQmlComponent component(engine.get());
    // The router hangs on an item above the tab, and the press below has to end up in this very
    // router.
    component.setData("import QtQuick\nimport Halvex\nItem { property AppRouter router: null; width: 1200; height: 1600\n"
                      "InvoiceGkvTab { anchors.fill: parent; autoLoad: false } }",
                      QUrl());
    std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(host) << component.errorString().toStdString();
    host->setProperty("router", QVariant::fromValue<QObject*>(&router));
    host->setParentItem(window->contentItem());
    QQuickItem* view = host->childItems().value(0);
    ASSERT_TRUE(view);
    auto* model = qobject_cast<InvoiceGkvTabModel*>(view->property("model").value<QObject*>());
    auto* access = view->findChild<GkvImportAccess*>();
    ASSERT_TRUE(model && access);
    model->setServices(&billing, &office);
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    access->follow(rights);
    await(model->load());
    // Loads are compared with this count, so the ones that came before do not matter.
    const int loadsBefore = billing.loads;

    struct Case {
        const char* who;
        OfficePermissions rights;
        int buttons;
    };
    // The order matters: the administration comes last, so its button is still there to be pressed
    // after the loop.
    for (const Case& c : {Case{"reception", OfficePermissions::resolve(UserRole::receptionist, std::nullopt), 0},
                          Case{"administration", OfficePermissions::admin(), 1}}) {
        SCOPED_TRACE(c.who);
        // The rights change while the view is open; the button has to follow without a new load.
        rights.add(c.rights);
        test::spinFor(50);
        const auto groups = itemsNamed(view, u"gkvGroup"_qs);
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(groups[1]->property("subtitle").toString(), u"1 Rezept · Kostenträger-IK unbekannt"_qs);
        // An insurer with an IK needs no import, whatever the rights are.
        EXPECT_TRUE(itemsNamed(groups[0], u"gkvImportMasterData"_qs).isEmpty());
        EXPECT_EQ(itemsNamed(groups[1], u"gkvImportMasterData"_qs).size(), c.buttons);
    }

    QQuickItem* button = itemsNamed(view, u"gkvImportMasterData"_qs).value(0);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("label").toString(), u"GKV-Stammdaten importieren"_qs);
    button->property("pressAction").value<QJSValue>().call();
    EXPECT_EQ(router.topRouteName(), u"GkvStammdatenImportRoute"_qs);
    // Leaving for the import loads nothing; the one additional load belongs to coming back.
    EXPECT_EQ(billing.loads, loadsBefore);
    router.pop();
    EXPECT_TRUE(test::spinUntil([&] { return billing.loads == loadsBefore + 1 && !model->loading(); }));
}

// A prescription whose treatment lacks its position number leads to that treatment's editor, for those
// who may edit treatments.
TEST_F(InvoiceGkvTabTest, AMissingPositionNumberOpensTheTreatmentForThoseWhoMayEditIt) {
    const GkvValidationIssue unnumbered{GkvIssueSeverity::error, u"position_number"_qs,
                                        u"Mindestens einer Heilmittelposition fehlt die Positionsnummer."_qs};
    // The position from the helper has the number X0501 and must be passed over in favour of the
    // one added next.
    GkvBillablePrescription missing = billable(6, "Ida", u"109519005"_qs, 2000, {unnumbered});
    // No position number is set, so this is the position whose treatment id, 12, the row must
    // carry.
    missing.positions.push_back(GkvBillingPosition{.label = u"Fango"_qs, .dates = {local(2025, 3, 4, 9)}, .treatmentId = 12});
    billing.list = {billable(1, "Jürgen", u"109519005"_qs, 2500), missing};
    Session session;
    session.accessToken = u"token"_qs;
    session.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
    const SessionSource source = [&] { return std::optional<Session>(session); };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.start();

    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Halvex\nItem { property AppRouter router: null; width: 1200; height: 800\n"
                      "InvoiceGkvTab { anchors.fill: parent; autoLoad: false } }",
                      QUrl());
    std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(host) << component.errorString().toStdString();
    host->setProperty("router", QVariant::fromValue<QObject*>(&router));
    host->setParentItem(window->contentItem());
    // This test uses real mouse events, so the window has to be large enough to contain the row.
    window->resize(1200, 800);
    QQuickItem* view = host->childItems().value(0);
    auto* model = qobject_cast<InvoiceGkvTabModel*>(view->property("model").value<QObject*>());
    auto* access = view->findChild<GkvImportAccess*>();
    ASSERT_TRUE(model && access);
    model->setServices(&billing, &office);
    // Answers any id with a treatment; without a lookup openTreatment() would return before it
    // reaches the router.
    model->setTreatmentLookup([](qint64 id) -> QCoro::Task<std::optional<Treatment>> {
        co_return Treatment{.id = id, .name = u"Fango"_qs, .duration = 20, .officeId = 1};
    });
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    access->follow(rights);
    await(model->load());
    const QVariantList rows = model->groups().value(0).toMap()[u"rows"_qs].toList();
    // 0 tells the view that the row has no treatment to open.
    EXPECT_EQ(rows.value(0).toMap()[u"unnumberedTreatmentId"_qs].toLongLong(), 0);
    EXPECT_EQ(rows.value(1).toMap()[u"unnumberedTreatmentId"_qs].toLongLong(), 12);

    // Lets the bindings settle first, then counts visible items only, because the search also
    // returns hidden ones.
    const auto openers = [&] {
        test::spinFor(50);
        QList<QQuickItem*> out;
        for (QQuickItem* i : itemsNamed(view, u"gkvOpenTreatment"_qs))
            if (i->isVisible()) out << i;
        return out;
    };
    rights.add(OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    EXPECT_TRUE(openers().isEmpty());
    rights.add(OfficePermissions::admin());
    const auto shown = openers();
    ASSERT_EQ(shown.size(), 1);
    // The centre of the item in scene coordinates, which are those of the window's content that
    // the click is given in.
    const QPoint at = shown[0]->mapToScene(QPointF(shown[0]->width() / 2, shown[0]->height() / 2)).toPoint();
    ASSERT_TRUE(window->contentItem()->contains(at));
    // A true click, unlike the called actions in the other tests, also shows that nothing lies
    // over the item.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
    // The treatment is looked up asynchronously before the route is pushed, so the route may
    // appear some events after the click.
    ASSERT_TRUE(test::spinUntil([&] { return router.topRouteName() == u"AddOrUpdateTreatmentRoute"_qs; }));
}

}  // namespace
}  // namespace halvex
