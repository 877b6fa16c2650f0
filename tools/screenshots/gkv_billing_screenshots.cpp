/*
 * Shows the billing tab and the master-data import with fixed data, by placing sample services
 * behind the real view models. A tab setup first writes its prescriptions, runs and practice IK
 * into two shared service objects, then connects them to the model, grants admin permissions and
 * reloads, so the model fetches exactly that data. The import setup pastes text into both sections
 * and runs the insurer import against a service with fixed results.
 */
#include "gkv_billing_screenshots.h"

#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"
#include "data/services/office/office_service.h"
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"
#include "ui/office/screens/invoice/gkv_import/gkv_stammdaten_import_model.h"
#include "ui/office/screens/invoice/views/invoice_gkv_tab_model.h"

#include <QQuickItem>
#include <QTime>

namespace halvex::screenshots {

namespace {

// Parts are read as local time, so the samples show the same day and hour in whatever time zone
// the harness runs. Without an hour it is midnight.
Timestamp local(int y, int m, int d, int hh = 0, int mm = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hh, mm));
}

// Builds one billable prescription whose patient shares its id. It needs at least one session,
// because the second position takes the first date.
GkvBillablePrescription sample(qint64 id, const char* first, const char* last, const char* insurer,
                               std::optional<QString> ik, int sessions, qint64 unitCents, qint64 coPayment,
                               std::vector<GkvValidationIssue> issues = {}) {
    std::vector<Timestamp> dates;
    // Sessions fall on every second day from 2 February, at 9, 10 and 11 o'clock in turn: ten
    // sessions end on the 20th at 9. More than 14 would run past 28 February and give invalid
    // dates.
    for (int i = 0; i < sessions; ++i) dates.push_back(local(2026, 2, 2 + 2 * i, 9 + i % 3));
    // The prescription date is spread by id over 20 to 27 January, so id 201 gives the 21st and id
    // 205 the 25th. The mark 1 is set only when the co-payment is zero; otherwise there is no
    // mark.
    GkvBillablePrescription b{
        .prescription = Prescription{.id = id, .date = local(2026, 1, 20 + int(id % 8))},
        .patient = Patient{.id = id, .firstName = QString::fromUtf8(first), .lastName = QString::fromUtf8(last)},
        .insurerName = QString::fromUtf8(insurer),
        .insurerIk = std::move(ik),
        .positions = {GkvBillingPosition{u"X0501"_qs, u"Krankengymnastik"_qs, dates, unitCents},
                      GkvBillingPosition{u"X1501"_qs, u"Wärmepackung"_qs, {dates.front()}, 1180}},
        .issues = std::move(issues),
        .coPaymentCents = coPayment,
        .coPaymentMark = coPayment == 0 ? std::optional<int>(1) : std::nullopt,
    };
    return b;
}

// Two errors and one warning, each attached to a different prescription below, so that both
// severities appear beside entries without issues.
const GkvValidationIssue kLanr{GkvIssueSeverity::error, u"doctor_lanr"_qs, u"Arztnummer (LANR) fehlt."_qs};
const GkvValidationIssue kIk{GkvIssueSeverity::error, u"insurer_ik"_qs,
                             u"Kostenträger-IK unbekannt — Versicherung stimmt mit keinem importierten Kostenträger überein."_qs};
// The deadline is part of the text and is not worked out from the sample dates; change them
// together.
const GkvValidationIssue kOpen{GkvIssueSeverity::warning, u"co_payment_open"_qs,
                               u"Zahlungsfrist der Aufforderung läuft noch bis 20.02.2026 — danach ist die Abrechnung mit "
                               u"Kennzeichen 2 möglich."_qs};

// Answers from its two fields, which the setups fill. The writing calls store nothing and report
// that nothing was done, so a picture can't change the data of the next one.
struct SampleBilling final : GkvBillingService {
    std::vector<GkvBillablePrescription> list;
    std::vector<GkvBillingRun> stored;
    QCoro::Task<std::vector<GkvBillablePrescription>> computeBillable() override {
        // Hands out a copy, so the list is still there for the next load.
        co_return std::vector<GkvBillablePrescription>(list);
    }
    QCoro::Task<std::optional<GkvCreatedRun>> createRun(std::vector<GkvBillablePrescription>) override { co_return std::nullopt; }
    QCoro::Task<std::vector<GkvBillingRun>> loadRuns() override { co_return std::vector<GkvBillingRun>(stored); }
    QCoro::Task<bool> updateRunStatus(GkvBillingRun, QString) override { co_return false; }
    QCoro::Task<QString> rebuildCsv(GkvBillingRun) override { co_return QString(); }
};

// An empty ik stands for a practice that hasn't entered its own, which the hint view needs. The id
// 1 is also the office id of the sample runs.
struct SampleOffice final : OfficeService {
    std::optional<QString> ik;
    QCoro::Task<qint64> getOfficeId() override { co_return 1; }
    QCoro::Task<std::optional<Office>> getOffice() override {
        Office o;
        o.id = 1, o.ik = ik;
        co_return o;
    }
};

// One object for the whole run, as the models are given its address and must not outlive it. Its
// contents therefore carry over from view to view until a setup replaces them.
SampleBilling& billing() {
    static SampleBilling b;
    return b;
}
SampleOffice& office() {
    static SampleOffice o;
    return o;
}

std::vector<GkvBillingRun> sampleRuns() {
    const auto run = [](qint64 id, Timestamp at, const char* insurer, int n, qint64 total, qint64 co, const char* status) {
        GkvBillingRun r{.id = id, .officeId = 1, .createdAt = at, .insurerName = QString::fromUtf8(insurer),
                        .totalCents = total, .coPaymentCents = co, .status = QString::fromUtf8(status)};
        // Only the number of ids matters: six prescriptions give "100" to "105", and the other
        // runs start at 100 again.
        for (int i = 0; i < n; ++i) r.prescriptionIds << QString::number(100 + i);
        return r;
    };
    // Newest first, with one run for each of four statuses.
    return {run(18, local(2026, 2, 9, 10), "AOK Nordost", 6, 148320, 18450, "created"),
            run(15, local(2026, 1, 12, 9), "Techniker Krankenkasse", 4, 96240, 11200, "submitted"),
            run(11, local(2025, 12, 8, 16), "BARMER", 3, 70110, 8700, "paid"),
            run(9, local(2025, 11, 10, 11), "DAK-Gesundheit", 2, 51820, 6600, "rejected")};
}

std::vector<GkvBillablePrescription> sampleList() {
    // The order counts, since the view of the IK hint picks the entry at index 3, the one without
    // an insurer IK. The first three share insurer and IK and so can form one group.
    const std::optional<QString> aok = u"109519005"_qs, tk = u"101575519"_qs;
    return {sample(201, "Jürgen", "Weiß", "AOK Nordost", aok, 10, 2480, 4560),
            sample(202, "Lena", "Wagner", "AOK Nordost", aok, 6, 2480, 0),
            sample(203, "Mehmet", "Yılmaz", "AOK Nordost", aok, 10, 2480, 4560, {kLanr}),
            sample(204, "Anna", "Schäfer", "BKK Muster", std::nullopt, 8, 2300, 3000, {kIk}),
            sample(205, "Karl-Heinz", "Müller-Lüdenscheidt", "Techniker Krankenkasse", tk, 10, 2550, 4700, {kOpen})};
}

std::function<void(QQuickItem*)> tabSetup(std::vector<GkvBillablePrescription> list, std::vector<GkvBillingRun> runs,
                                          std::optional<QString> ik) {
    // The data is captured by value because the setup runs long after the arguments are gone.
    return [list, runs, ik](QQuickItem* root) {
        // All three values are written each time, even when empty, or the previous view's data
        // would show up here.
        billing().list = list;
        billing().stored = runs;
        office().ik = ik;
        auto* tab = root->findChild<QQuickItem*>(u"invoiceGkvTab"_qs);
        auto* model = tab ? qobject_cast<InvoiceGkvTabModel*>(tab->property("model").value<QObject*>()) : nullptr;
        if (!model) return;
        model->setServices(&billing(), &office());
        // Seen by the practice's administration, who may import the master data.
        static const Stream<OfficePermissions> admin = [] {
            auto s = Stream<OfficePermissions>::replaying();
            // Added before anyone follows the stream. It is a replaying one, so a tab that follows
            // later still receives the permissions.
            s.add(OfficePermissions::admin());
            return s;
        }();
        if (auto* access = tab->findChild<GkvImportAccess*>()) access->follow(admin);
        // Comes last, since it reads from the services set above.
        model->reload();
        settle(400);
    };
}

// The counts are fixed and the given text is not read. For insurers they fit the four pasted rows,
// of which the last has an IK of five digits instead of nine.
struct SampleImport final : GkvStammdatenImportService {
    QCoro::Task<GkvImportResult> importInsurers(QString) override { co_return GkvImportResult{.imported = 3, .skipped = 1}; }
    QCoro::Task<GkvImportResult> importTariffs(QString) override { co_return GkvImportResult{.imported = 4, .skipped = 0}; }
};

void importSetup(QQuickItem* root) {
    // Static, because the model is given its address and may use it after this function returns.
    static SampleImport service;
    auto* screen = root->findChild<QQuickItem*>(u"gkvStammdatenImportScreen"_qs);
    auto* model = screen ? qobject_cast<GkvStammdatenImportModel*>(screen->property("model").value<QObject*>()) : nullptr;
    if (!model) return;
    model->setService(&service);
    // Goes from the section to its field and on to the field's controller. The field has the same
    // object name in both sections, so it must be searched for inside one section and not from the
    // screen.
    const auto paste = [screen](const QString& section, const QString& text) {
        auto* part = screen->findChild<QObject*>(section);
        auto* field = part ? part->findChild<QObject*>(u"gkvImportField"_qs) : nullptr;
        auto* controller = field ? field->property("controller").value<QObject*>() : nullptr;
        if (controller) controller->setProperty("text", text);
    };
    paste(u"gkvInsurersImport"_qs, u"ik;name;vknr\n109519005;AOK Nordost;72101\n101575519;Techniker Krankenkasse;\n"
                                   u"103411401;BARMER;\n12345;Ungültig;"_qs);
    paste(u"gkvTariffsImport"_qs, u"position_number,description,price_cents\nX0501,Krankengymnastik,2480\n"
                                  u"X1201,Manuelle Therapie,2950"_qs);
    // The service ignores its argument, so the pasted text serves the picture only. Only the
    // insurer import is run; the tariff section keeps its text without a result.
    model->importInsurers(QString());
    settle(300);
}

}  // namespace

std::vector<ScreenshotView> gkvBillingScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/GkvBillingPage.qml"_qs);
    // The first and third views differ only in the prescriptions, so the runs can be seen with and
    // without anything to bill. The second has no runs and neither a practice IK nor an insurer
    // IK.
    return {
        {u"gkv_billing_groups"_qs, page, tabSetup(sampleList(), sampleRuns(), u"260326822"_qs)},
        {u"gkv_billing_ik_hint"_qs, page, tabSetup({sampleList()[3]}, {}, std::nullopt)},
        {u"gkv_billing_empty"_qs, page, tabSetup({}, sampleRuns(), u"260326822"_qs)},
        {u"gkv_stammdaten_import"_qs, QUrl(u"qrc:/screenshots/pages/GkvImportPage.qml"_qs), importSetup},
    };
}

}  // namespace halvex::screenshots
