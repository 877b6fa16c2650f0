// The helper of the InvoiceList benchmark: the registry filled as at start-up over an encrypted cache
// seeded with the given number of invoices, nearly all closed, with their lines, a bank receipt each,
// reminder and dunning mails for some, and the prescriptions, appointments and patients they name; the
// invoice screen over the registry's view model in an offscreen window, on its closed tab. Each round is
// one keystroke in the search (a letter typed, or taken back) and waits for the first frame whose table
// shows the filtered rows.
// Usage: invoice_list_frames INVOICES ROUNDS → "keystroke_ms N" (median), "first_keystroke_ms N" (the
// first search after the invoices arrived), "rows_shown N"
#include "exit_after_run.h"
#include "offscreen_frames.h"

#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/secure_storage/secure_storage.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/shared/navigation/detail_navigation_manager.h"
#include "ui/shared/theme/app_fonts.h"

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
// Few patients: at both sizes each search fills the visible rows, so only the list's length differs.
constexpr int kNames = 5;
constexpr qint64 kDayMicros = 86'400'000'000LL;

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property InvoiceViewModel viewModel: null
    InvoiceScreen {
        id: screen
        anchors.fill: parent
        viewModel: page.viewModel
        screenWidth: width
    }
    function list() {
        const walk = it => {
            if (it.objectName === "invoiceTab_abgeschlossen") {
                const find = i => {
                    if (i.objectName === "invoiceList") return i
                    for (let c = 0; c < i.children.length; ++c) { const f = find(i.children[c]); if (f) return f }
                    return null
                }
                return find(it)
            }
            for (let i = 0; i < it.children.length; ++i) { const f = walk(it.children[i]); if (f) return f }
            return null
        }
        return walk(screen)
    }
    // The closed table shows `expected` rows and its first row is one of the filtered invoices.
    function complete(expected, query) {
        const l = list()
        if (!l || l.count !== expected) return false
        const first = l.itemAtIndex(0)
        return !!first && !!first.row && (first.row.patient || "").toLowerCase().indexOf(query) >= 0
    }
}
)";

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

QString nameOf(qint64 patient) { return u"Kundin %1"_qs.arg(patient, 3, 10, QChar(u'0')); }
qint64 patientOf(qint64 invoice) { return 1 + invoice % kNames; }

// Invoices of two lines over the last eleven months, every 100th still waiting; a prescription with two
// appointments behind every fourth; a receipt each; a reminder mail for every tenth, a dunning for every 20th.
void seed(db::AppDatabase& d, int count) {
    Office office;
    office.id = kOffice, office.name = u"Physiotherapie am Münsterplatz"_qs, office.bankConnectionStatus = u"connected"_qs;
    office.gkvEnabled = false;
    await(d.officeDao().insertAll({office}));
    const Timestamp now = Clock::now();
    std::vector<Patient> patients;
    for (qint64 i = 1; i <= kNames; ++i) {
        Patient p;
        p.id = i, p.officeId = kOffice, p.firstName = u"Kundin"_qs, p.lastName = u"%1"_qs.arg(i, 3, 10, QChar(u'0'));
        patients.push_back(p);
    }
    await(d.patientsDao().insertAll(patients));
    std::vector<Invoice> invoices;
    std::vector<InvoiceItem> items;
    std::vector<BankTransaction> receipts;
    std::vector<Prescription> prescriptions;
    std::vector<Appointment> appointments;
    std::vector<SentEmail> mails;
    for (qint64 i = 1; i <= count; ++i) {
        const Timestamp created = now.addMicros(-(i % 330) * kDayMicros).toUtc();
        Invoice inv;
        inv.id = i, inv.officeId = kOffice, inv.patientId = patientOf(i), inv.totalCents = 9000;
        inv.createdAt = created, inv.issuedAt = created;
        inv.status = i % 100 ? u"paid"_qs : u"issued"_qs, inv.payerType = u"self_pay"_qs, inv.currency = u"EUR"_qs;
        inv.type = u"without_prescription"_qs;
        inv.publicInvoiceNumber = u"R2601-%1"_qs.arg(i);
        if (i % 4 == 0) {
            Prescription r;
            r.id = i, r.officeId = kOffice, r.patientId = inv.patientId, r.createdAt = created, r.date = created;
            r.numberOfAppointments = 2, r.insuredType = u"private"_qs, r.billingClosedAt = created;
            prescriptions.push_back(r);
            inv.prescriptionId = i, inv.type = u"prescription"_qs;
            for (int a = 0; a < 2; ++a) {
                Appointment t;
                t.id = i * 2 + a, t.officeId = kOffice, t.patientId = inv.patientId, t.therapistId = 1, t.prescriptionId = i;
                t.start = created.addMicros(-(a + 1) * 7 * kDayMicros), t.end = t.start.addMicros(1'800'000'000LL);
                t.status = u"completed"_qs;
                appointments.push_back(t);
            }
        }
        invoices.push_back(inv);
        for (int line = 0; line < 2; ++line) {
            InvoiceItem item;
            item.id = i * 2 + line, item.invoiceId = i, item.officeId = kOffice, item.description = u"Krankengymnastik"_qs;
            item.unitPriceCents = item.totalCents = 4500, item.createdAt = created;
            items.push_back(item);
        }
        BankTransaction t;
        t.id = i, t.officeId = kOffice, t.externalId = u"tx-"_qs + QString::number(i), t.hash = t.externalId;
        t.matchedInvoiceId = i, t.matchingStatus = u"matched"_qs, t.amount = 90, t.currency = u"EUR"_qs;
        t.counterpartyName = nameOf(patientOf(i)), t.counterpartyIban = u"DE89370400440532013000"_qs;
        t.purpose = u"Rechnung R2601-"_qs + QString::number(i);
        t.bookingDate = t.valueDate = Timestamp::localMidnight(created.toLocal().toQDateTime().date().addDays(10));
        t.createdAt = t.updatedAt = created;
        receipts.push_back(t);
        for (const char* kind : {"invoice_reminder", "invoice_dunning"}) {
            if (i % (kind[8] == 'r' ? 10 : 20)) continue;
            SentEmail e;
            e.id = qint64(mails.size()) + 1, e.officeId = kOffice, e.patientId = inv.patientId;
            e.templateIdentifier = QString::fromUtf8(kind), e.status = u"sent"_qs, e.provider = u"resend"_qs;
            e.recipientEmail = u"kundin@example.org"_qs, e.subject = u"Zahlungserinnerung"_qs;
            e.createdAt = e.updatedAt = created.addMicros(5 * kDayMicros);
            e.sentAt = e.createdAt;
            e.metadata = {{"invoice_id", i}};
            mails.push_back(e);
        }
    }
    await(d.invoiceDao().insertAll(invoices));
    await(d.invoiceItemDao().insertAll(items));
    await(d.prescriptionDao().insertAll(prescriptions));
    await(d.appointmentDao().insertAll(appointments));
    await(d.bankTransactionDao().insertAll(receipts));
    await(d.sentEmailDao().insertAll(mails));
}

// The closed invoices whose patient's name holds the query, as the tab must show them.
int expectedRows(int count, const QString& query) {
    int n = 0;
    for (qint64 i = 1; i <= count; ++i)
        if (i % 100 && nameOf(patientOf(i)).toLower().contains(query)) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const int count = std::max(kNames, std::atoi(argv[1]));
    const int rounds = std::max(2, std::atoi(argv[2]));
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
    seed(registry.get<db::AppDatabase>(), count);

    auto* vm = new InvoiceViewModel(InvoiceViewModel::registryDependencies());

    QQuickView view;
    QQuickItem* root = halvex::bench::showPage(view, kPage, "invoice_list_frames.qml", QSize(1400, 1000),
                                               {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm)}});
    if (!root) return 1;
    const auto showing = [&](int expected, const QString& query) {
        QVariant done;
        QMetaObject::invokeMethod(root, "complete", Q_RETURN_ARG(QVariant, done), Q_ARG(QVariant, expected),
                                  Q_ARG(QVariant, query));
        return done.toBool();
    };
    const int closed = count - count / 100;
    // The closed tab (the third without GKV), then until the cache has delivered every invoice.
    vm->setSelectedTabIndex(2);
    if (auto* layout = root->findChild<QQuickItem*>(u"invoiceTabs"_qs))
        if (auto* selection = layout->property("tabSelection").value<QObject*>())
            QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, 2));
    halvex::bench::waitUntil(view, [&] {
        return int(vm->state().bankTransactions.size()) == count && int(vm->state().paidInvoices.size()) == closed &&
               showing(closed, QString());
    });
    if (!showing(closed, QString())) {
        std::fprintf(stderr, "the cache did not deliver the invoices\n");
        return 1;
    }

    // Keystrokes: "kundin 00" (every patient), then "kundin 003" (one in five) and back, alternately; the
    // first one also reads the
    // searched texts of every row and is reported apart.
    const QString shorter = u"kundin 00"_qs, longer = u"kundin 003"_qs;
    if (!halvex::bench::timeKeystrokes(
            view, rounds, [&](const QString& query) { vm->searchController()->setText(query); }, showing, shorter,
            expectedRows(count, shorter), longer, expectedRows(count, longer)))
        return 1;
    std::printf("invoices %d\n", count);
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    halvex::bench::exitRemoving(0, {&dir});
}
