/*
 * Takes the addresses from one column of a picked file and unsubscribes them from the newsletter.
 * pickFile passes name and bytes to readFile, which parses the table and looks for the address
 * column; chooseColumn can set another one, and submit asks for confirmation before it calls the
 * service. Address list, count and texts are derived from the table and the column on demand. A
 * successful submit drops both and keeps the result. After a wait, the coroutines check the shared
 * alive flag before they touch members.
 */
#include "ui/office/screens/communication/unsubscribe/unsubscribe_import_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/theme/material_theme.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/open_file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace halvex {

namespace {

const QString kNoTable =
    u"Die Datei enthält keine lesbare Tabelle. Erwartet wird eine Kopfzeile und mindestens eine Zeile mit einer E-Mail-Adresse (CSV oder Excel .xlsx)."_qs;

QString addressesWord(qsizetype n) { return n == 1 ? u"Adresse"_qs : u"Adressen"_qs; }

QCoro::Task<std::optional<PickedImportFile>> pickWithDialog() {
    const std::optional<QString> path =
        co_await pickLocalFile(u"Datei wählen"_qs, u"CSV oder Excel (*.csv *.xlsx *.CSV *.XLSX)"_qs);
    if (!path) co_return std::nullopt;
    // A file that cannot be opened keeps its name but has no bytes, which readFile reports as
    // unreadable. An empty file has bytes of length zero and goes on to the parser. A closed
    // dialog gives no file at all and changes nothing.
    PickedImportFile file{.fileName = QFileInfo(*path).fileName()};
    QFile f(*path);
    if (f.open(QIODevice::ReadOnly)) file.bytes = f.readAll();
    co_return file;
}

}  // namespace

UnsubscribeImportModel::Dependencies UnsubscribeImportModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    // The registry owns the service, so the shared pointer gets a deleter that does nothing.
    if (registry.isRegistered<UnsubscribeImportService>())
        d.service = std::shared_ptr<UnsubscribeImportService>(&registry.get<UnsubscribeImportService>(), [](auto*) {});
    d.pickFile = pickWithDialog;
    return d;
}

UnsubscribeImportModel::UnsubscribeImportModel(QObject* parent) : UnsubscribeImportModel(registryDependencies(), parent) {}

UnsubscribeImportModel::UnsubscribeImportModel(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

// Guards in suspended coroutines share this flag, which therefore outlives the model and tells
// them not to touch it.
UnsubscribeImportModel::~UnsubscribeImportModel() { *m_alive = false; }

// A toast service passed in wins over the registry's; the answer is null when there is neither.
ToastService* UnsubscribeImportModel::toast() const {
    if (m_deps.toast) return m_deps.toast;
    ServiceRegistry& registry = ServiceRegistry::instance();
    return registry.isRegistered<ToastService>() ? &registry.get<ToastService>() : nullptr;
}

QStringList UnsubscribeImportModel::columnLabels() const {
    QStringList out;
    if (!m_table) return out;
    for (int i = 0; i < m_table->headers.size(); ++i)
        out << (m_table->headers[i].isEmpty() ? u"Spalte "_qs + QString::number(i + 1) : m_table->headers[i]);
    return out;
}

// Collected anew on each call, so a new column shows at once in the count and the texts, and no
// cached list has to be reset.
QStringList UnsubscribeImportModel::addresses() const {
    if (!m_table || !m_column) return {};
    return UnsubscribeImportService::collectEmails(*m_table, *m_column);
}

QString UnsubscribeImportModel::countLine() const {
    const int n = addressCount();
    if (n == 0) return u"In dieser Spalte steht keine E-Mail-Adresse."_qs;
    return QString::number(n) + u' ' + addressesWord(n) + u" gefunden."_qs;
}

QString UnsubscribeImportModel::resultFirstLine() const { return m_result ? unsubscribeResultFirstLine(*m_result) : QString(); }
QString UnsubscribeImportModel::resultSecondLine() const { return m_result ? unsubscribeResultSecondLine(*m_result) : QString(); }

QString UnsubscribeImportModel::confirmationText() const {
    const int n = addressCount();
    // The column is checked against the headers before indexing; beyond them the name in the text
    // stays empty.
    const QString header = m_table && m_column && *m_column < m_table->headers.size() ? m_table->headers[*m_column] : QString();
    return QString::number(n) + u' ' + addressesWord(n) + u" aus der Spalte „"_qs + header +
           u"\". Alle Patienten dieser Praxis mit einer dieser Adressen bekommen danach keinen Newsletter mehr. Terminerinnerung, Geburtstagsgruß, Bewertungsanfrage und Folgerezept-Erinnerung bleiben unverändert. Wieder anmelden lässt sich nur einzeln im Patienten-Detail."_qs;
}

void UnsubscribeImportModel::chooseColumn(int index) {
    // Indices outside the headers are ignored and the earlier choice stays. That includes -1, the
    // value columnIndex gives for no column.
    if (!m_table || index < 0 || index >= m_table->headers.size()) return;
    m_column = index;
    // Choosing by hand also settles the hint that no column was recognised.
    m_error.clear();
    Q_EMIT changed();
}

void UnsubscribeImportModel::cancel() {
    m_table.reset();
    m_column.reset();
    m_result.reset();
    m_error.clear();
    Q_EMIT changed();
}

QCoro::Task<void> UnsubscribeImportModel::pickFile() {
    if (!m_deps.pickFile) co_return;
    const OwnerGuard alive(this, m_alive);
    auto pick = m_deps.pickFile;
    const std::optional<PickedImportFile> file = co_await pick();
    if (!alive || !file) co_return;
    co_await readFile(file->fileName, file->bytes);
}

QCoro::Task<void> UnsubscribeImportModel::readFile(QString fileName, std::optional<QByteArray> bytes) {
    // An unreadable file sets only the error and leaves an earlier table in place, whereas a file
    // without usable rows clears table, column and result below.
    if (!bytes) {
        m_error = u"Datei konnte nicht gelesen werden."_qs;
        Q_EMIT changed();
        co_return;
    }
    const PatientImportParseResult parsed = PatientImportService::parseBytes(*bytes, fileName);
    // A header line alone is not enough: without a data row there is nothing to collect.
    if (!parsed.table || parsed.table->rows.empty()) {
        m_table.reset();
        m_column.reset();
        m_result.reset();
        m_error = kNoTable;
        Q_EMIT changed();
        co_return;
    }
    m_table = parsed.table;
    // The old column index belongs to the previous table, so it must go before the signal lets the
    // bindings read the new one.
    m_column.reset();
    m_result.reset();
    m_error.clear();
    m_detecting = true;
    Q_EMIT changed();
    const OwnerGuard alive(this, m_alive);
    std::optional<int> column;
    auto service = m_deps.service;
    // Works on the parsed table in the coroutine frame, not on m_table, which cancel may reset
    // during the wait. Without a service the column is guessed from the cell values alone.
    if (service) column = co_await service->detectEmailColumn(*parsed.table);
    else column = UnsubscribeImportService::guessEmailColumnFromValues(*parsed.table);
    if (!alive) co_return;
    m_detecting = false;
    m_column = column;
    // The table stays, so that the user can still pick a column from its labels.
    if (!column) m_error = u"In der Datei wurde keine Spalte mit E-Mail-Adressen erkannt. Spalte bitte von Hand wählen."_qs;
    Q_EMIT changed();
}

QCoro::Task<bool> UnsubscribeImportModel::submit() {
    // Fixed before the dialog opens. The confirmation text is built from the same table and column
    // without a wait in between, so the number confirmed is the number sent, even if the column
    // changes meanwhile.
    const QStringList list = addresses();
    if (list.isEmpty() || m_submitting) co_return false;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = m_context;
    DialogAlertArgs args{.title = u"Vom Newsletter abmelden"_qs,
                         .message = confirmationText(),
                         .maximumWidth = 380,
                         .confirmLabel = u"Abmelden"_qs,
                         .confirmIcon = 0xE0EB,
                         .confirmColor = appTheme().colors.error};
    auto alert = m_deps.alert;
    const auto answer = alert ? co_await alert(std::move(args)) : co_await showDialogAlert(std::move(args));
    // Only an explicit yes goes on; a dismissed dialog gives no value and counts as no.
    if (answer != true || !alive) co_return false;
    m_submitting = true;
    m_error.clear();
    Q_EMIT changed();
    auto service = m_deps.service;
    std::optional<UnsubscribeImportResult> result;
    try {
        if (!service) throw std::runtime_error("no unsubscribe service");
        result = co_await service->unsubscribe(list);
    } catch (const std::exception& e) {
        debugLog(u"❌ Newsletter-Abmeldung fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
    // Comes before the alive check and uses only locals, so a failure is reported even if the
    // model is gone by now.
    if (!result) toasts->logError(where, u"Abmeldung konnte nicht gespeichert werden."_qs);
    if (!alive) co_return result.has_value();
    m_submitting = false;
    if (result) {
        m_result = result;
        // Without a table the address list is empty, so the same import cannot be submitted a
        // second time.
        m_table.reset();
        m_column.reset();
        Q_EMIT changed();
        toasts->logInfo(where, unsubscribeResultFirstLine(*result));
        co_return true;
    }
    // Table and column are kept here, so the user can try again without picking the file anew.
    m_error = u"Die Abmeldung konnte nicht gespeichert werden. Bitte später erneut versuchen."_qs;
    Q_EMIT changed();
    co_return false;
}

}  // namespace halvex
