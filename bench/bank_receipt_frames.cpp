// The helper of the BankReceiptList benchmark: the registry filled as at start-up over an encrypted
// cache seeded with the given number of invoices and as many receipts, each assigned to one invoice;
// the invoice area's view model from the registry and the bank receipts tab (the status chips over the
// table under its header) in an offscreen window. Each round is one keystroke in the search (a letter
// typed, or taken back) and waits for the first frame whose table shows the filtered rows.
// Usage: bank_receipt_frames RECEIPTS ROUNDS → "keystroke_ms N" (median), "first_keystroke_ms N" (the
// first search after the receipts arrived, which also reads the searched texts of every row), "rows_shown N"
#include "exit_after_run.h"
#include "offscreen_frames.h"

#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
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
constexpr int kNames = 50;

const char* kPage = R"(
import QtQuick
import Halvex

Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property InvoiceViewModel viewModel: null
    readonly property Item list: card.tableItem ? card.tableItem.list : null
    BankTransactionStatusFilterRow {
        id: chips
        x: 16
        width: parent.width - 32
        viewModel: page.viewModel
    }
    ShrinkableTableSection {
        id: card
        anchors.top: chips.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        table: Component {
            Item {
                readonly property alias list: table.list
                readonly property int count: page.viewModel ? page.viewModel.shownBankTransactionCount : 0
                implicitHeight: table.implicitHeight
                InvoiceBankTransactionTable {
                    id: table
                    anchors.fill: parent
                    viewModel: page.viewModel
                    count: parent.count
                    shrinkWrap: parent.count <= 50
                    emptyText: "Keine passenden Einträge gefunden."
                }
                InvoiceBankTransactionHeader {
                    width: parent.width
                    viewModel: page.viewModel
                }
            }
        }
    }
    // The table shows `expected` rows and its first row is one of the filtered receipts.
    function complete(expected, query) {
        if (!list || list.count !== expected) return false
        const first = list.itemAtIndex(0)
        return !!first && !!first.row && (first.row.name || "").toLowerCase().indexOf(query) >= 0
    }
}
)";

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

QString nameOf(qint64 i) { return u"Kundin %1"_qs.arg(i % kNames, 3, 10, QChar(u'0')); }

// Invoices of 45 € and receipts of 45 € on them (a few partial payments), booked over the last year.
void seed(db::AppDatabase& d, int count) {
    Office office;
    office.id = kOffice, office.name = u"Physiotherapie am Münsterplatz"_qs, office.bankConnectionStatus = u"connected"_qs;
    await(d.officeDao().insertAll({office}));
    const Timestamp now = Clock::now();
    std::vector<Patient> patients;
    for (qint64 i = 1; i <= kNames; ++i) {
        Patient p;
        p.id = i, p.officeId = kOffice, p.firstName = u"Kundin"_qs, p.lastName = QString::number(i);
        patients.push_back(p);
    }
    await(d.patientsDao().insertAll(patients));
    std::vector<Invoice> invoices;
    std::vector<BankTransaction> receipts;
    for (qint64 i = 1; i <= count; ++i) {
        Invoice inv;
        inv.id = i, inv.officeId = kOffice, inv.patientId = 1 + i % kNames, inv.totalCents = 4500;
        inv.createdAt = now.addMicros(-(i % 360) * 86'400'000'000LL).toUtc();
        inv.status = u"paid"_qs, inv.type = u"without_prescription"_qs, inv.payerType = u"self_pay"_qs, inv.currency = u"EUR"_qs;
        inv.publicInvoiceNumber = u"R2601-%1"_qs.arg(i);
        invoices.push_back(inv);
        BankTransaction t;
        t.id = i, t.officeId = kOffice, t.externalId = u"tx-"_qs + QString::number(i), t.hash = t.externalId;
        t.matchedInvoiceId = i, t.matchingStatus = i % 7 ? u"matched"_qs : u"amount_mismatch"_qs;
        t.amount = i % 7 ? 45 : 20, t.currency = u"EUR"_qs;
        t.counterpartyName = nameOf(i), t.counterpartyIban = u"DE89370400440532013000"_qs;
        t.purpose = u"Rechnung R2601-"_qs + QString::number(i);
        t.bookingDate = t.valueDate = Timestamp::localMidnight(now.toLocal().date().addDays(-int(i % 360)));
        t.createdAt = t.updatedAt = inv.createdAt;
        receipts.push_back(t);
    }
    await(d.invoiceDao().insertAll(invoices));
    await(d.bankTransactionDao().insertAll(receipts));
}

// The receipts whose name holds the query (every status shown), as the tab must show them.
int expectedRows(int count, const QString& query) {
    int n = 0;
    for (qint64 i = 1; i <= count; ++i)
        if (nameOf(i).toLower().contains(query)) ++n;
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
    for (const char* s : {"amount_mismatch", "matched", "other_output", "reversal"})
        vm->toggleBankTransactionStatus(QString::fromUtf8(s), true);
    vm->toggleBankTransactionStatusFilter();

    QQuickView view;
    QQuickItem* root = halvex::bench::showPage(view, kPage, "bank_receipt_frames.qml", QSize(1400, 1000),
                                               {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(vm)}});
    if (!root) return 1;
    const auto showing = [&](int expected, const QString& query) {
        QVariant done;
        QMetaObject::invokeMethod(root, "complete", Q_RETURN_ARG(QVariant, done), Q_ARG(QVariant, expected),
                                  Q_ARG(QVariant, query));
        return done.toBool();
    };
    // Until the cache has delivered every receipt and invoice.
    halvex::bench::waitUntil(view, [&] {
        return int(vm->state().bankTransactions.size()) == count && int(vm->allInvoices().size()) == count &&
               showing(count, QString());
    });
    if (!showing(count, QString())) {
        std::fprintf(stderr, "the cache did not deliver the receipts\n");
        return 1;
    }

    // Keystrokes: "kundin 00", then "kundin 007" and back, alternately; the first one also reads the
    // searched texts of every row and is reported apart.
    const QString shorter = u"kundin 00"_qs, longer = u"kundin 007"_qs;
    if (!halvex::bench::timeKeystrokes(
            view, rounds, [&](const QString& query) { vm->searchController()->setText(query); }, showing, shorter,
            expectedRows(count, shorter), longer, expectedRows(count, longer)))
        return 1;
    std::printf("receipts %d\n", count);
    std::fflush(stdout);
    // The registry's services outlive main's locals; the process ends without tearing them down.
    halvex::bench::exitRemoving(0, {&dir});
}
