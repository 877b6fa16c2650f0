// The DATEV export of the invoice area at the stand-in, through the desktop's save dialog: one dialog
// per calendar year with its title and file name, the files read back, one UTC instant written to
// every invoice of a saved file, cancelled dialogs, marks the backend refuses, and one run at a time.
#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "core/confirmed_writes.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/datev_reader.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/told_where.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "utils/document_output.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

class DatevExportITest : public DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>());
        await(admin.sync.office.initialLoadFromRemote());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        patient = *await(admin.sync.entities.add(p));
    }
    void TearDown() override {
        vms.clear();
        DocumentOutput::setShared(nullptr);
        DialogWindowTest::TearDown();
    }

    InvoiceViewModel& open(SignedInDevice& d) {
        prescriptions.push_back(std::make_unique<PrescriptionServiceImpl>(d.sync.entities, d.sync.links, d.details));
        bank.push_back(std::make_unique<BankTransactionServiceImpl>(d.sync.entities));
        vms.push_back(std::make_unique<InvoiceViewModel>(InvoiceViewModel::Dependencies{
            .prescriptions = prescriptions.back()->observePrescriptionsWithDetails(),
            .invoices = d.sync.entities.observe<Invoice>(),
            .patients = d.sync.entities.observeAllIncludingDeleted<Patient>(),
            .bankTransactions = bank.back()->observeBankTransactions(),
            .office = d.sync.office.observeOffice(),
            .permissions = d.permissions.observe(),
            .entities = &d.sync.entities,
            .backend = d.client.client.get(),
            .invoiceItems = &d.local.db->invoiceItemDao(),
            .toast = &toasts}));
        InvoiceViewModel& vm = *vms.back();
        vm.attachContext(&screen);
        return vm;
    }
    Invoice addInvoice(int year, qint64 totalCents, const std::function<void(Invoice&)>& edit = {}) {
        Invoice i;
        i.officeId = practice.officeId, i.patientId = *patient.id, i.payerType = u"self_pay"_qs;
        i.type = u"without_prescription"_qs, i.status = u"paid"_qs, i.currency = u"EUR"_qs, i.totalCents = totalCents;
        i.createdAt = Timestamp::localFromParts(QDate(year, 5, 12), QTime(10, 0)).toUtc();
        if (edit) edit(i);
        return *await(admin.sync.entities.add(i));
    }
    // A line as the backend books it: the lines of a paid invoice are no longer the app's to change.
    void addLine(const Invoice& invoice, const char* description, qint64 cents) {
        insertEnciphered(practice.officeId, "invoice_item",
                         {{"invoice_id", *invoice.id}, {"description", description}, {"quantity", 1},
                          {"unit_price_cents", cents}, {"total_cents", cents}});
        ASSERT_TRUE(await(admin.sync.children.initialLoadFromRemote<InvoiceItem>()));
    }
    Json exportedAt(const Invoice& invoice) {
        const Json rows = await(serviceClient()->from(u"invoice"_qs).select(u"datev_exported_at"_qs).eq(u"id"_qs, *invoice.id).rows());
        return rows.empty() ? Json() : rows[0]["datev_exported_at"];
    }
    // The save dialog the running export shows: its title and proposed name; saved under `name` in the
    // folder, or cancelled when `name` is empty.
    QStringList answerDialog(const QString& name) {
        QQuickItem* dialog = topView();
        if (!dialog) {
            ADD_FAILURE() << "no save dialog";
            return {};
        }
        EXPECT_EQ(dialog->property("extension").toString(), u"csv"_qs);
        const QStringList shown{dialog->property("title").toString(), dialog->property("fileName").toString()};
        if (name.isEmpty())
            DialogHost::shared().closeDialogOf(dialog, QVariant(), false);
        else
            DialogHost::shared().closeDialogOf(dialog, QUrl::fromLocalFile(folder.filePath(name)).toString(), true);
        spinUntil([&] { return !DialogHost::shared().openViews().contains(dialog); }, 2000);
        return shown;
    }
    std::vector<Line> readBack(const QString& name) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return parseDatev(f.readAll());
    }
    static QString today() { return Clock::now().toLocal().toQDateTime().toString(u"yyyyMMdd"_qs); }
    void waitForClosed(InvoiceViewModel& vm, std::size_t n) {
        ASSERT_TRUE(spinUntil([&] { return vm.state().paidInvoices.size() == n && vm.canWorkInvoices(); }, 10000));
    }

    Practice practice = createPractice(u"Praxis am Schlossberg"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    RecordingToasts toasts;
    QObject screen;
    Patient patient;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<PrescriptionServiceImpl>> prescriptions;
    std::vector<std::unique_ptr<BankTransactionServiceImpl>> bank;
    std::vector<std::unique_ptr<InvoiceViewModel>> vms;
};

TEST_F(DatevExportITest, OneDialogPerYearAndOneInstantOnEverySavedInvoice) {
    const Invoice withFee = addInvoice(2024, 12500);
    addLine(withFee, "Krankengymnastik", 12000);
    addLine(withFee, "  MAHNGEBÜHR ", 500);
    // Older: after the other one in the closed list's order, and in the file.
    const Invoice plain = addInvoice(2024, 4500, [](Invoice& i) { i.createdAt = Timestamp::utcFromParts(QDate(2024, 3, 1), QTime(9, 0)); });
    addLine(plain, "Mahngebühren", 300);
    const Invoice later = addInvoice(2025, 9000);
    const Invoice before = addInvoice(2025, 7000);
    await(serviceClient()->from(u"invoice"_qs).update(Json{{"datev_exported_at", "2025-12-01T08:00:00Z"}}).eq(u"id"_qs, *before.id).execute());
    await(admin.sync.entities.initialLoadFromRemote<Invoice>());
    const Invoice issued = addInvoice(2026, 3000, [](Invoice& i) { i.status = u"issued"_qs, i.createdAt = Clock::nowUtc(); });
    const Json earlier = exportedAt(before);
    ASSERT_TRUE(earlier.is_string());
    InvoiceViewModel& vm = open(admin);
    waitForClosed(vm, 4);

    auto running = vm.exportDatev();
    EXPECT_TRUE(vm.state().isExportingDatev);
    // A second click while the run goes on starts nothing.
    auto second = vm.exportDatev();
    EXPECT_EQ(answerDialog(u"jahr2024.csv"_qs),
              (QStringList{u"DATEV-Export 2024 speichern"_qs, u"EXTF_Buchungsstapel_2024_"_qs + today() + u".csv"_qs}));
    EXPECT_EQ(answerDialog(u"jahr2025.csv"_qs),
              (QStringList{u"DATEV-Export 2025 speichern"_qs, u"EXTF_Buchungsstapel_2025_"_qs + today() + u".csv"_qs}));
    await(std::move(running));
    await(std::move(second));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty());
    EXPECT_FALSE(vm.state().isExportingDatev);
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"3 Rechnungen als DATEV-Buchungsstapel exportiert."_qs}}));

    // The 2024 file: the revenue less the fee and the fee of its own ("Mahngebühren" is no fee).
    const std::vector<Line> first = readBack(u"jahr2024.csv"_qs);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0][0].text, u"EXTF"_qs);
    EXPECT_EQ(centsOf(first[2][0]), 12000);
    EXPECT_EQ(centsOf(first[3][0]), 500);
    EXPECT_EQ(first[3][7].text, u"2700"_qs);
    EXPECT_EQ(centsOf(first[4][0]), 4500);
    const std::vector<Line> second2025 = readBack(u"jahr2025.csv"_qs);
    ASSERT_EQ(second2025.size(), 3u);
    EXPECT_EQ(centsOf(second2025[2][0]), 9000);

    // One instant in UTC on each exported invoice; the others unchanged.
    const Json instant = exportedAt(withFee);
    ASSERT_TRUE(instant.is_string());
    EXPECT_EQ(exportedAt(plain), instant);
    EXPECT_EQ(exportedAt(later), instant);
    const auto parsed = Timestamp::parseIso(QString::fromStdString(instant.get<std::string>()));
    ASSERT_TRUE(parsed);
    EXPECT_LT(std::abs(parsed->micros() - Clock::now().micros()), 120'000'000);
    EXPECT_EQ(exportedAt(before), earlier);
    EXPECT_TRUE(exportedAt(issued).is_null());

    // The marks reached the cache: nothing is left for the next run.
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(vm.state().paidInvoices.begin(), vm.state().paidInvoices.end(),
                           [](const Invoice& i) { return i.datevExportedAt.has_value(); });
    }));
    toasts.shown.clear();
    await(vm.exportDatev());
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Alle abgeschlossenen Rechnungen sind bereits exportiert."_qs}}));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty());
}

TEST_F(DatevExportITest, CancelledDialogsAndMarksTheBackendRefuses) {
    const Invoice old = addInvoice(2024, 5000);
    const Invoice a = addInvoice(2025, 6000);
    const Invoice b = addInvoice(2025, 7000);
    InvoiceViewModel& vm = open(admin);
    waitForClosed(vm, 3);

    // The first dialog cancelled: no message, no marks.
    auto running = vm.exportDatev();
    answerDialog(QString());
    await(std::move(running));
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_FALSE(vm.state().isExportingDatev);
    EXPECT_TRUE(exportedAt(old).is_null());

    // The second cancelled: the first year stays saved and marked.
    auto partly = vm.exportDatev();
    answerDialog(u"alt.csv"_qs);
    answerDialog(QString());
    await(std::move(partly));
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"1 von 3 Rechnungen exportiert (Export abgebrochen)."_qs}}));
    EXPECT_TRUE(exportedAt(old).is_string());
    EXPECT_TRUE(exportedAt(a).is_null() && exportedAt(b).is_null());
    EXPECT_EQ(readBack(u"alt.csv"_qs).size(), 3u);

    // A therapist's device that believes it acts as an administrator: the file is saved, the backend
    // refuses the marks.
    SignedInDevice therapist{addPracticeUser(practice.officeId, u"therapist"_qs), TimerSource::system()};
    await(therapist.sync.office.initialLoadFromRemote());
    await(therapist.local.db->invoiceDao().insertAll({a, b}));
    InvoiceViewModel& refused = open(therapist);
    waitForClosed(refused, 2);
    toasts.shown.clear();
    auto unmarked = refused.exportDatev();
    EXPECT_EQ(answerDialog(u"neu.csv"_qs), (QStringList{u"DATEV-Export speichern"_qs, u"EXTF_Buchungsstapel_"_qs + today() + u".csv"_qs}));
    await(std::move(unmarked));
    EXPECT_EQ(toasts.shown,
              (std::vector<RecordedToast>{
                  {u"error"_qs, u"Export gespeichert, aber 2 von 2 Rechnungen konnten nicht als \"Exportiert\" markiert werden."_qs}}));
    EXPECT_EQ(readBack(u"neu.csv"_qs).size(), 4u);
    EXPECT_TRUE(exportedAt(a).is_null() && exportedAt(b).is_null());
    EXPECT_FALSE(refused.state().isExportingDatev);
}

// The invoice tab rebuilt while an export waits for its file (another page of the same practice): its
// export is refused by the running one's name and offers no second file; once the first has ended, the
// next one runs.
TEST_F(DatevExportITest, ASecondExportWhileOneRunsIsRefusedWhicheverPageAsks) {
    const Invoice a = addInvoice(2025, 6000);
    InvoiceViewModel& first = open(admin);
    waitForClosed(first, 1);
    InvoiceViewModel& rebuilt = open(admin);
    waitForClosed(rebuilt, 1);

    auto running = first.exportDatev();
    ASSERT_TRUE(topView());
    await(rebuilt.exportDatev());
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Ein DATEV-Export läuft bereits."_qs}}));
    EXPECT_FALSE(rebuilt.state().isExportingDatev);
    EXPECT_EQ(DialogHost::shared().openViews().size(), 1);

    answerDialog(u"erst.csv"_qs);
    await(std::move(running));
    await(ConfirmedWrites::shared().idle());
    EXPECT_TRUE(exportedAt(a).is_string());
    // The next run starts: its dialog opens.
    const Invoice b = addInvoice(2025, 7000);
    ASSERT_TRUE(spinUntil([&] {
        const auto& paid = rebuilt.state().paidInvoices;
        return paid.size() == 2 && std::count_if(paid.begin(), paid.end(), [](const Invoice& i) { return !i.datevExportedAt; }) == 1;
    }, 10000));
    auto next = rebuilt.exportDatev();
    EXPECT_EQ(answerDialog(u"dann.csv"_qs).value(0), u"DATEV-Export speichern"_qs);
    await(std::move(next));
    EXPECT_TRUE(exportedAt(b).is_string());
}

// A save that passes the held waits and writes nothing: the file counts as saved.
struct HeldSaves final : DocumentOutput {
    HeldWaits* waits;
    QStringList titles;
    explicit HeldSaves(HeldWaits* w) : waits(w) {}
    QCoro::Task<void> print(QByteArray, QString) override { co_return; }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString title, QString, QString, QByteArray) override {
        co_await waits->pass();
        titles << title;
        co_return true;
    }
};

// A marking request of the run: one per saved file, naming its invoices. The one numbered `failing` (from 1)
// fails as a lost connection would.
QCoro::Task<void> passIfMark(HeldWaits* waits, std::vector<std::set<qint64>>* marks, int failing, HttpRequest r) {
    if (r.method != "POST" || r.path != u"/rest/v1/rpc/mark_invoices_datev_exported"_qs) co_return;
    std::set<qint64> ids;
    const Json args = Json::parse(r.body.toStdString());
    for (const Json& id : args["p_invoice_ids"]) ids.insert(id.get<qint64>());
    co_await waits->pass();
    marks->push_back(ids);
    if (int(marks->size()) == failing) throw std::runtime_error("network down");
}

// The invoice tab goes (its view model deleted, its memory reused, its view gone) at each wait of the export
// in turn: the 2024 file's save, its marking, the 2025 file's save, its marking. The invoices of every saved
// file are marked in one request each, also when the page went; no further file is offered to a page that
// went; the outcome is told once: on the page while it is there, a failure in the shell when it is gone, a
// success of a gone page not at all.
TEST_F(DatevExportITest, AnExportWhoseTabGoesAtEachWaitMarksEverySavedInvoiceOnceAndTellsOnce) {
    const std::vector<Invoice> invoices{addInvoice(2024, 5000), addInvoice(2024, 6000), addInvoice(2025, 7000)};
    const std::set<qint64> of2024{*invoices[0].id, *invoices[1].id};
    const std::set<qint64> of2025{*invoices[2].id};
    for (const int failing : {0, 1}) {
        int waitCount = 0;
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << "failing request " << failing << ", held at wait " << holdAt);
            await(serviceClient()->from(u"invoice"_qs).update(Json{{"datev_exported_at", nullptr}}).eq(u"office_id"_qs, practice.officeId).execute());
            await(admin.sync.entities.initialLoadFromRemote<Invoice>());
            HeldWaits waits(holdAt);
            auto saves = std::make_shared<HeldSaves>(&waits);
            DocumentOutput::setShared(saves);
            std::vector<std::set<qint64>> marks;
            admin.client.client->setSendInterceptor(
                [&waits, &marks, failing](const HttpRequest& r) { return passIfMark(&waits, &marks, failing, r); });
            ToldWhere overlay;
            ToastServiceImpl shownToasts(&overlay, nullptr);
            prescriptions.push_back(std::make_unique<PrescriptionServiceImpl>(admin.sync.entities, admin.sync.links, admin.details));
            bank.push_back(std::make_unique<BankTransactionServiceImpl>(admin.sync.entities));
            auto vm = std::make_unique<InvoiceViewModel>(InvoiceViewModel::Dependencies{
                .prescriptions = prescriptions.back()->observePrescriptionsWithDetails(),
                .invoices = admin.sync.entities.observe<Invoice>(),
                .patients = admin.sync.entities.observeAllIncludingDeleted<Patient>(),
                .bankTransactions = bank.back()->observeBankTransactions(),
                .office = admin.sync.office.observeOffice(),
                .permissions = admin.permissions.observe(),
                .entities = &admin.sync.entities,
                .backend = admin.client.client.get(),
                .invoiceItems = &admin.local.db->invoiceItemDao(),
                .toast = &shownToasts});
            auto view = std::make_unique<QObject>();
            QObject* const page = view.get();
            vm->attachContext(page);
            ASSERT_TRUE(spinUntil([&] {
                return vm->state().paidInvoices.size() == 3 && vm->canWorkInvoices() &&
                       std::none_of(vm->state().paidInvoices.begin(), vm->state().paidInvoices.end(),
                                    [](const Invoice& i) { return i.datevExportedAt.has_value(); });
            }, 10000));

            QCoro::Task<void> running = vm->exportDatev();
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            admin.client.client->setSendInterceptor({});
            DocumentOutput::setShared(nullptr);

            // Saved files: the first always (it is saved before any mark); the second only while the page is there.
            const bool goneBeforeSecondSave = held && holdAt <= 2;
            EXPECT_EQ(saves->titles.size(), goneBeforeSecondSave ? 1 : 2);
            std::vector<std::set<qint64>> requests{of2024};
            if (!goneBeforeSecondSave) requests.push_back(of2025);
            EXPECT_EQ(marks, requests);
            std::set<qint64> marked;
            for (std::size_t i = 0; i < requests.size(); ++i)
                if (int(i) + 1 != failing) marked.insert(requests[i].begin(), requests[i].end());
            for (const Invoice& i : invoices) EXPECT_EQ(exportedAt(i).is_string(), marked.count(*i.id) == 1) << *i.id;

            const QString n = QString::number(goneBeforeSecondSave ? 2 : 3);
            const bool gone = held;
            using Told = std::vector<ToldToast>;
            if (failing != 0) {
                const QString text = u"Export gespeichert, aber 2 von "_qs + n + u" Rechnungen konnten nicht als \"Exportiert\" markiert werden."_qs;
                EXPECT_EQ(overlay.told, (Told{{gone ? nullptr : page, ToastRole::Error, text}}));
            } else if (!gone) {
                EXPECT_EQ(overlay.told, (Told{{page, ToastRole::Info, u"3 Rechnungen als DATEV-Buchungsstapel exportiert."_qs}}));
            } else {
                EXPECT_EQ(overlay.told, Told{});
            }
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        EXPECT_EQ(waitCount, 4);
    }
}

}  // namespace
}  // namespace halvex
