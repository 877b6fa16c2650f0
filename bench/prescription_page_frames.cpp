// The helper of the PrescriptionList page-open benchmark: the registry filled as at start-up over an
// encrypted cache seeded with a practice of the given number of prescriptions (appointments, treatment
// links, invoices, receipts and mails in proportion), one patient's own data always the same; the
// router's view in an offscreen window. Each round pushes that patient's current prescription and
// waits for the first frame in which every section of the overview is laid out, "Weitere Rezepte"
// lists the patient's other prescriptions and "Fristen" its warnings; then the page is popped again.
// Usage: prescription_page_frames PRESCRIPTIONS ROUNDS → "open_ms N" (median), "first_open_ms N"
#include "offscreen_frames.h"

#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/entities/db/sent_email.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "ui/office/navigation/app_router.h"
#include "ui/office/navigation/detail_navigation_manager.h"
#include "ui/office/navigation/route_args.h"
#include "ui/shared/theme/app_fonts.h"
#include "utils/gkv_prescription_deadlines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

using namespace halvex;

namespace {

constexpr qint64 kOffice = 7;
constexpr qint64 kPatient = 1;      // the patient whose page is opened
constexpr qint64 kOpened = 1;       // that patient's current prescription
constexpr int kOwnPrescriptions = 4;
constexpr int kTherapists = 8;
constexpr int kTreatments = 20;
constexpr qint64 kMinute = 60'000'000;

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: host
    color: ThemeHelpers.canvasColor
    property AppRouter router: null
    RouterView {
        id: stack
        anchors.fill: parent
        router: host.router
    }
    DialogLayer { anchors.fill: parent }

    function findByName(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const f = findByName(item.children[i], name)
            if (f) return f
        }
        return null
    }
    function countVisible(item, name) {
        if (!item.visible) return 0
        let n = item.objectName === name ? 1 : 0
        for (let i = 0; i < item.children.length; ++i) n += countVisible(item.children[i], name)
        return n
    }
    // The prescription page on top with every section of its grid placed, the history, the warnings
    // and the appointments filled.
    function complete(historyRows, warnings, appointments) {
        const screen = stack.currentItem
        if (!screen || screen.objectName !== "prescriptionDetailScreen") return false
        const grid = findByName(screen, "sectionGrid")
        if (!grid || !grid.visible || grid.width <= 0) return false
        let shown = 0
        for (let i = 0; i < grid.children.length; ++i) {
            const c = grid.children[i]
            if (!c.visible) continue
            ++shown
            if (c.width <= 0 || c.height <= 0) return false
        }
        if (shown === 0 || grid.placements.length !== shown) return false
        const history = findByName(grid, "gridHistory")
        if (!history || !history.visible || countVisible(history, "historyRow") !== historyRows) return false
        const deadlines = findByName(screen, "deadlineSection")
        if (!deadlines || !deadlines.visible || countVisible(deadlines, "deadlineWarning") !== warnings) return false
        const section = findByName(grid, "gridAppointments")
        return !!section && countVisible(section, "appointmentRow") === appointments
    }
    function onlyFirstPage() { return stack.depth === 1 && !stack.busy }
}
)";

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

Timestamp at(const QDate& day, int hour) { return Timestamp::localFromParts(day, QTime(hour, 0)); }

Prescription prescription(qint64 id, qint64 patientId, const QDate& date, int count) {
    Prescription r;
    r.id = id, r.officeId = kOffice, r.patientId = patientId, r.createdAt = Timestamp::localMidnight(date);
    r.date = Timestamp::localMidnight(date), r.issueDate = r.date;
    r.numberOfAppointments = count;
    r.insuredType = u"law"_qs, r.insuranceCompany = u"AOK Baden-Württemberg"_qs;
    r.formType = u"statutory"_qs, r.therapyType = u"physiotherapie"_qs;
    r.diagnosis = u"Lumbalgie"_qs, r.doctor = u"Dr. med. Andreas Huber"_qs;
    r.doctorBsnr = u"631234500"_qs, r.doctorLanr = u"123456701"_qs, r.icd10Code = u"M54.5"_qs;
    r.frequencyPerWeekMin = 1, r.frequencyPerWeekMax = 2;
    return r;
}

struct Tables {
    std::vector<Patient> patients;
    std::vector<Prescription> prescriptions;
    std::vector<PrescriptionTreatment> prescriptionLinks;
    std::vector<Appointment> appointments;
    std::vector<AppointmentTreatment> appointmentLinks;
    std::vector<Invoice> invoices;
    std::vector<BankTransaction> receipts;
    std::vector<SentEmail> mails;
    qint64 nextAppointment = 1;

    void addAppointment(qint64 prescriptionId, qint64 patientId, const Timestamp& start, const QString& status) {
        Appointment a;
        a.id = nextAppointment++, a.officeId = kOffice, a.patientId = patientId, a.prescriptionId = prescriptionId;
        a.therapistId = 1 + a.id.value() % kTherapists, a.start = start, a.end = start.addMicros(30 * kMinute);
        a.status = status, a.type = u"physiotherapie"_qs;
        if (status == u"completed") a.report = u"Mobilisation LWS, Übungen erklärt."_qs;
        appointments.push_back(a);
        appointmentLinks.push_back({.id = *a.id, .officeId = kOffice, .appointmentId = *a.id,
                                    .treatmentId = 1 + prescriptionId % kTreatments});
    }
    void addPrescription(const Prescription& r, int appointmentsDone, const QDate& firstDay) {
        prescriptions.push_back(r);
        for (int k = 0; k < 2; ++k)
            prescriptionLinks.push_back({.id = *r.id * 2 + k, .officeId = kOffice, .prescriptionId = *r.id,
                                         .treatmentId = 1 + (*r.id + k) % kTreatments, .count = 6});
        for (int i = 0; i < appointmentsDone; ++i)
            addAppointment(*r.id, *r.patientId, at(firstDay.addDays(3 * i), 9 + i % 6), u"completed"_qs);
    }
    void addInvoice(qint64 id, const Prescription& r) {
        Invoice inv;
        inv.id = id, inv.officeId = kOffice, inv.patientId = *r.patientId, inv.prescriptionId = r.id;
        inv.createdAt = r.createdAt.addMicros(30LL * 24 * 60 * kMinute), inv.issuedAt = inv.createdAt;
        inv.type = u"invoice"_qs, inv.status = u"paid"_qs, inv.payerType = u"insurer"_qs, inv.currency = u"EUR"_qs;
        inv.totalCents = 16800;
        invoices.push_back(inv);
        BankTransaction t;
        t.id = id, t.officeId = kOffice, t.createdAt = inv.createdAt, t.updatedAt = inv.createdAt;
        t.externalId = u"tx-"_qs + QString::number(id), t.matchedInvoiceId = id, t.matchingStatus = u"matched"_qs;
        t.amount = 168, t.currency = u"EUR"_qs, t.purpose = u"Rechnung "_qs + QString::number(id);
        t.valueDate = inv.createdAt, t.hash = t.externalId;
        receipts.push_back(t);
    }
    void addMail(qint64 id, const Prescription& r) {
        SentEmail m;
        m.id = id, m.officeId = kOffice, m.patientId = r.patientId, m.prescriptionId = r.id;
        m.createdAt = r.createdAt, m.updatedAt = r.createdAt, m.sentAt = r.createdAt;
        m.templateIdentifier = u"appointment_confirmation"_qs, m.status = u"sent"_qs, m.provider = u"email"_qs;
        m.recipientEmail = u"patient@example.org"_qs, m.subject = u"Ihre Termine"_qs, m.body = u"Guten Tag"_qs;
        mails.push_back(m);
    }
};

// The practice: the patient's own four prescriptions, then the others spread over patients with four
// each; six appointments, two treatment links, a mail per prescription, an invoice and a receipt for
// every second one.
Tables practice(int total, const QDate& today) {
    Tables t;
    for (qint64 i = 1; i <= std::max<qint64>(2, total / 4 + 1); ++i) {
        Patient p;
        p.id = i, p.officeId = kOffice, p.firstName = i == kPatient ? u"Lena"_qs : u"Vorname"_qs;
        p.lastName = i == kPatient ? u"Wagner"_qs : u"Patient "_qs + QString::number(i);
        p.insuranceType = u"law"_qs, p.insuranceCompany = u"AOK Baden-Württemberg"_qs;
        p.birthDate = Timestamp::localMidnight(QDate(1984, 5, 12));
        p.street = u"Lindenstraße"_qs, p.houseNumber = u"12"_qs, p.zip = u"79098"_qs, p.city = u"Freiburg"_qs;
        t.patients.push_back(p);
    }
    // The opened one: ten prescribed, one done four days ago, started 36 days after the date (late).
    Prescription opened = prescription(kOpened, kPatient, today.addDays(-40), 10);
    opened.firstName = u"Lena"_qs, opened.lastName = u"Wagner"_qs;
    t.addPrescription(opened, 0, today);
    t.addAppointment(kOpened, kPatient, at(today.addDays(-4), 10), u"completed"_qs);
    t.addAppointment(kOpened, kPatient, at(today.addDays(3), 10), u"planned"_qs);
    for (qint64 id = 2; id <= kOwnPrescriptions; ++id) {
        const QDate date = today.addDays(-120 * id);
        const Prescription r = prescription(id, kPatient, date, 6);
        t.addPrescription(r, 6, date.addDays(3));
        t.addMail(id, r);
        if (id % 2 == 0) t.addInvoice(id, r);
    }
    for (qint64 id = kOwnPrescriptions + 1; id <= total; ++id) {
        const qint64 patientId = 2 + (id - kOwnPrescriptions - 1) / 4;
        const QDate date = today.addDays(-int(id % 400));
        const Prescription r = prescription(id, patientId, date, 6);
        t.addPrescription(r, 6, date.addDays(2));
        t.addMail(id, r);
        if (id % 2 == 0) t.addInvoice(id, r);
    }
    return t;
}

void seed(db::AppDatabase& d, const Tables& t) {
    Office office;
    office.id = kOffice, office.name = u"Physiotherapie am Münsterplatz"_qs, office.gkvEnabled = true;
    await(d.officeDao().insertAll({office}));
    std::vector<Therapist> therapists;
    for (qint64 i = 1; i <= kTherapists; ++i) {
        Therapist th;
        th.id = i, th.officeId = kOffice, th.firstName = u"Therapeut"_qs, th.lastName = QString::number(i);
        th.roles = u"physiotherapist"_qs;
        therapists.push_back(th);
    }
    await(d.therapistDao().insertAll(therapists));
    std::vector<Treatment> treatments;
    for (qint64 i = 1; i <= kTreatments; ++i) {
        Treatment tr;
        tr.id = i, tr.officeId = kOffice, tr.name = u"Behandlung "_qs + QString::number(i);
        tr.shortName = u"B"_qs + QString::number(i), tr.therapyType = u"physiotherapie"_qs, tr.duration = 30;
        treatments.push_back(tr);
    }
    await(d.treatmentDao().insertAll(treatments));
    await(d.patientsDao().insertAll(t.patients));
    await(d.prescriptionDao().insertAll(t.prescriptions));
    await(d.prescriptionTreatmentDao().insertAll(t.prescriptionLinks));
    await(d.appointmentDao().insertAll(t.appointments));
    await(d.appointmentTreatmentDao().insertAll(t.appointmentLinks));
    await(d.invoiceDao().insertAll(t.invoices));
    await(d.bankTransactionDao().insertAll(t.receipts));
    await(d.sentEmailDao().insertAll(t.mails));
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const int total = std::max(kOwnPrescriptions, std::atoi(argv[1]));
    const int rounds = std::max(1, std::atoi(argv[2]));
    halvex::loadAppFonts();

    // The registry as start-up fills it, over a cache of its own and a backend nobody answers.
    QTemporaryDir dir;
    InMemorySecureStorage storage;
    BackendClient backend{BackendConfig{u"http://127.0.0.1:9"_qs, u"pk_bench_key_000000"_qs}, storage};
    DisabledCrashReporter crash;
    ServiceLocatorContext context{&storage, &backend, &crash,
                                  DatabaseLocation{dir.path() + u"/databases"_qs, dir.path() + u"/legacy"_qs},
                                  QString(64, u'c'), u"1.0.0"_qs};
    context.registerViewServices = provideDetailNavigation;
    QDir().mkpath(context.location.folder);
    ServiceRegistry& registry = ServiceRegistry::instance();
    try {
        await(initServiceLocator(registry, context));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry: %s\n", e.what());
        return 1;
    }
    const QDate today = Clock::now().toLocal().date();
    const Tables tables = practice(total, today);
    seed(registry.get<db::AppDatabase>(), tables);

    // What the patient's page hands over: the patient and the prescription from the shared read model.
    const auto all = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    std::optional<PrescriptionWithDetails> opened;
    std::size_t joined = 0;
    {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto list = all.lastValue();
            if (!list || int(list->size()) < total) continue;
            joined = list->size();
            for (const auto& p : *list)
                if (p.prescription.id == kOpened) opened = p;
            break;
        }
    }
    if (!opened) {
        std::fprintf(stderr, "the read model did not deliver the prescriptions\n");
        return 1;
    }
    std::vector<Timestamp> starts;
    int ownAppointments = 0;
    for (const Appointment& a : opened->appointments)
        if (!a.deleted) starts.push_back(a.start), ++ownAppointments;
    const int warnings = int(deadlineWarningsFor(opened->prescription, starts, std::nullopt, true, Clock::now()).size());
    if (warnings < 1) {
        std::fprintf(stderr, "the opened prescription has no deadline warning\n");
        return 1;
    }
    PatientWithDetails patient{.patient = tables.patients.front()};

    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", kOffice}}}};
        return s;
    }();
    SessionSource source = [&session] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};

    QQuickView view;
    QQuickItem* root = halvex::bench::showPage(view, kPage, "prescription_page_frames.qml", QSize(1400, 1000),
                                               {{QStringLiteral("router"), QVariant::fromValue<QObject*>(&router)}});
    if (!root) return 1;
    // A light first page below, as the shell lies below the page in the program.
    router.navigate(RouteValue{u"AiScannerRoute"_qs});
    const auto settle = [&](const char* check) {
        for (int frame = 0; frame < 2000; ++frame) {
            QCoreApplication::processEvents();
            (void)view.grabWindow();
            QVariant done;
            QMetaObject::invokeMethod(root, check, Q_RETURN_ARG(QVariant, done));
            if (done.toBool()) return true;
        }
        return false;
    };
    if (!settle("onlyFirstPage")) return 1;

    std::vector<double> times;
    double first = -1;
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer t;
        t.start();
        router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patient, .prescriptionWithDetails = opened}));
        bool complete = false;
        for (int frame = 0; frame < 2000 && !complete; ++frame) {
            QCoreApplication::processEvents();
            if (view.grabWindow().isNull()) return 1;
            QVariant done;
            QMetaObject::invokeMethod(root, "complete", Q_RETURN_ARG(QVariant, done),
                                      Q_ARG(QVariant, kOwnPrescriptions - 1), Q_ARG(QVariant, warnings),
                                      Q_ARG(QVariant, ownAppointments));
            complete = done.toBool();
        }
        if (!complete) {
            std::fprintf(stderr, "the page never showed every section (round %d)\n", round);
            return 1;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // The first opening also builds the shared streams the page listens to.
        if (round == 0) first = ms;
        else times.push_back(ms);
        router.pop();
        if (!settle("onlyFirstPage")) return 1;
    }
    std::printf("open_ms %.4f\n", halvex::bench::median(times));
    std::printf("first_open_ms %.4f\n", first);
    std::printf("prescriptions %zu\n", joined);
    std::printf("appointments %zu\n", tables.appointments.size());
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    std::_Exit(0);
}
