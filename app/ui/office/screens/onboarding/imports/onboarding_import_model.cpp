/*
 * Drives the patient import on the wizard's state: a picked file is parsed into headers and rows,
 * a column mapping is requested for the headers, the preview is built from both, and running the
 * import stores that preview. Steps write through update(), and the wizard's stateChanged comes
 * back as changed() for the QML properties. The phase goes from idle to mapping to importing, then
 * to finished, or back to mapping after a failure. A step that suspends must check afterwards that
 * model and wizard still exist.
 */
#include "ui/office/screens/onboarding/imports/onboarding_import_model.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include <algorithm>

namespace halvex {

namespace {

const QString kNoTable =
    u"Die Datei enthält keine lesbare Tabelle. Erwartet wird eine Kopfzeile mit Spaltennamen und mindestens eine "
    u"Datenzeile (CSV oder Excel .xlsx)."_qs;

// Pads with a zero to width two: 5 gives 05, 17 stays 17.
QString importTwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Absent, empty and blank text all become a dash, so no preview cell stays empty.
QString importOrDash(const std::optional<QString>& text) {
    const QString t = text ? text->trimmed() : QString();
    return t.isEmpty() ? u"–"_qs : t;
}

// "1 leere Zeile wird", "3 leere Zeilen wurden" …
QString rowsLine(int n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// Serves both the preview (done false) and the finished import (done true); only the wording
// differs. The order is fixed: repeated rows, empty rows, single cells, then the count of further
// cells. A count of zero gives no line.
QStringList importNotes(int repeated, int emptyRows, const std::vector<PatientImportNotice>& notices, bool done) {
    QStringList lines;
    if (repeated > 0)
        lines << rowsLine(repeated, done ? u"Zeile stand doppelt in der Datei und wurde nur einmal übernommen."_qs
                                         : u"Zeile steht doppelt in der Datei und wird nur einmal übernommen."_qs,
                          done ? u"Zeilen standen doppelt in der Datei und wurden nur einmal übernommen."_qs
                               : u"Zeilen stehen doppelt in der Datei und werden nur einmal übernommen."_qs);
    if (emptyRows > 0)
        lines << rowsLine(emptyRows, done ? u"leere Zeile wurde übersprungen."_qs : u"leere Zeile wird übersprungen."_qs,
                          done ? u"leere Zeilen wurden übersprungen."_qs : u"leere Zeilen werden übersprungen."_qs);
    // With 8 notices, 5 get a line of their own and a last line counts the other 3; with exactly 5
    // that last line is left out.
    const std::size_t listed = std::min(notices.size(), std::size_t(OnboardingImportModel::kListedNotices));
    for (std::size_t i = 0; i < listed; ++i)
        lines << patientImportNoticeText(notices[i]) + (done ? u" — ohne "_qs : u" — wird ohne "_qs) +
                     patientImportNoticeFieldLabel(notices[i].field) + u" angelegt."_qs;
    if (notices.size() > listed)
        lines << u"… und "_qs + QString::number(notices.size() - listed) + u" weitere nicht übernommene Angaben."_qs;
    return lines;
}

}  // namespace

// Connects the model to the real dialog and the registered service. The service is looked up at
// each call, not here, so it may be registered after these functions are made.
OnboardingImportModel::Dependencies OnboardingImportModel::registryDependencies() {
    Dependencies d;
    d.pickFile = [] {
        return pickOnboardingFile(u"CSV oder Excel"_qs, {u"csv"_qs, u"xlsx"_qs}, PatientImportService::kMaxFileBytes);
    };
    d.requestMapping = [](QStringList headers) -> QCoro::Task<std::optional<PatientImportMapping>> {
        ServiceRegistry& r = ServiceRegistry::instance();
        // A missing service counts as no answer, which sends loadMapping to the heuristic. The
        // importer below throws instead, since an import that stored nothing must not pass for a
        // success.
        if (!r.isRegistered<PatientImportService>()) co_return std::nullopt;
        co_return co_await r.get<PatientImportService>().requestAiMapping(std::move(headers));
    };
    d.importPatients = [](PatientImportBuildResult built) -> QCoro::Task<PatientImportResult> {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (!r.isRegistered<PatientImportService>()) throw std::runtime_error("Kein Patienten-Import verfügbar.");
        co_return co_await r.get<PatientImportService>().importPatients(std::move(built));
    };
    return d;
}

OnboardingImportModel::OnboardingImportModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent)
    : QObject(parent), m_wizard(wizard), m_deps(std::move(deps)) {
    // Any change of the wizard's state is passed on, also one made by another step. The preview
    // properties are then read again, which is cheap only because importPreview() keeps its
    // result.
    connect(&m_wizard, &StateViewModelBase::stateChanged, this, &OnboardingImportModel::changed);
}

const OnboardingState& OnboardingImportModel::state() const { return m_wizard.state(); }

// The change works on a copy that is handed over whole, so readers of the wizard's state never see
// half of it.
void OnboardingImportModel::update(const std::function<void(OnboardingState&)>& change) {
    OnboardingState s = m_wizard.state();
    change(s);
    m_wizard.setState(std::move(s));
}

void OnboardingImportModel::toastError(const QString& message) {
    if (m_wizard.context()) m_wizard.toast().logError(m_wizard.context(), message);
}

QCoro::Task<void> OnboardingImportModel::pickImportFileTask() {
    // A running import keeps its file: picking, loading and resetting all stop here or at the same
    // check, so the rows are not replaced under it.
    if (!m_deps.pickFile || state().importPhase == OnboardingImportPhase::importing) co_return;
    // The wizard can close while the dialog is open. The guards are taken before the wait and
    // tested after it; self comes first, because m_wizard is read through this model.
    OwnerGuard<OnboardingImportModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    std::optional<OnboardingPickedFile> file = co_await m_deps.pickFile();
    if (!self || !wizard || m_wizard.isDisposed() || !file) co_return;
    co_await loadFile(std::move(*file));
}

QCoro::Task<void> OnboardingImportModel::loadFile(OnboardingPickedFile file) {
    // Tested again although the picker did so, since an import may have started while the dialog
    // was open, and callers can also enter here directly.
    if (state().importPhase == OnboardingImportPhase::importing) co_return;
    if (!file.bytes) {
        toastError(u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    PatientImportParseResult parsed;
    try {
        parsed = PatientImportService::parseBytes(*file.bytes, file.name);
    } catch (...) {
        // The assignment did not happen, so parsed keeps its default and the check below reports
        // an unreadable table.
        debugLog(u"❌ Import-Datei konnte nicht gelesen werden: "_qs + failureMessage(std::current_exception()));
    }
    if (!parsed.table || parsed.table->rows.empty()) {
        // A file over the reader's limits says so; anything else gets the general sentence.
        const QString message = parsed.failure == PatientImportFailure::tooLarge ? parsed.failureText() : kNoTable;
        // Only the error text changes. An earlier file keeps its phase, rows and mapping, and as
        // the generation is not raised, a mapping answer still on its way for it counts.
        update([&](OnboardingState& s) { s.importError = message; });
        co_return;
    }
    PatientImportTable table = std::move(*parsed.table);
    // Raised before the state changes: whoever reads the preview on the notification from update()
    // must already find the memo outdated. The same goes for the empty row count, which the state
    // does not carry.
    ++m_fileGeneration;
    m_emptyRows = table.emptyRows;
    // Copied first, because table.headers is moved into the state below while loadMapping still
    // needs the texts.
    const QStringList headers = table.headers;
    // One update for the whole file, so new rows never stand next to the old file's mapping or
    // result. While mappingLoading is set, importCount() is 0 and runImportTask() does not start.
    update([&](OnboardingState& s) {
        s.importPhase = OnboardingImportPhase::mapping;
        s.importFileName = table.name;
        s.importHeaders = std::move(table.headers);
        s.importRows = std::move(table.rows);
        s.importMapping.clear();
        s.mappingLoading = true;
        s.aiMappingUsed = false;
        s.importError.reset();
        s.importResult.reset();
    });
    co_await loadMapping(headers);
}

// Turns an answer keyed by header text into one entry per column index. It takes the headers by
// value, so they live on through the wait and can be compared with the state's afterwards.
QCoro::Task<void> OnboardingImportModel::loadMapping(QStringList headers) {
    const quint64 generation = m_fileGeneration;
    OwnerGuard<OnboardingImportModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    std::optional<PatientImportMapping> answer;
    if (m_deps.requestMapping) {
        try {
            answer = co_await m_deps.requestMapping(headers);
        } catch (...) {
            // The user is not told of this failure: answer stays empty and the heuristic takes
            // over.
            debugLog(u"❌ Spaltenzuordnung fehlgeschlagen: "_qs + failureMessage(std::current_exception()));
        }
    }
    // The answer belongs to the file it was asked for: another file or none since then drops it.
    if (!self || !wizard || m_wizard.isDisposed() || generation != m_fileGeneration || state().importHeaders != headers)
        co_return;
    // Only an absent answer leads to the heuristic. One that maps no column is still taken as the
    // backend's.
    const bool fromBackend = answer.has_value();
    const PatientImportMapping byHeader = fromBackend ? *answer : PatientImportService::heuristicMapping(headers);
    // The lookup is by text, so with the headers Name, Ort, Name the columns 0 and 2 get the same
    // field. A column without a match gets an entry holding nullopt, not a missing entry.
    std::map<int, std::optional<PatientImportField>> byColumn;
    for (int i = 0; i < headers.size(); ++i) {
        const auto it = byHeader.find(headers[i]);
        byColumn[i] = it == byHeader.end() ? std::nullopt : it->second;
    }
    update([&](OnboardingState& s) {
        s.importMapping = std::move(byColumn);
        s.mappingLoading = false;
        s.aiMappingUsed = fromBackend;
    });
}

// The reference points into the memo and holds until the next rebuild. Code that changes the state
// while using it must copy it first, as runImportTask() does.
const PatientImportBuildResult& OnboardingImportModel::importPreview() const {
    const OnboardingState& s = state();
    // Without a practice id the preview is built with 0. The id is part of the memo's key, so the
    // patients are built again once it is known.
    const qint64 officeId = s.officeId.value_or(0);
    // The rows are not compared; the generation stands for them. Code that changes importRows
    // without raising m_fileGeneration would be given the old patients.
    if (m_memo && m_memoMapping == s.importMapping && m_memoGeneration == m_fileGeneration && m_memoOfficeId == officeId)
        return *m_memo;
    const PatientImportTable table{.name = s.importFileName.value_or(QString()), .headers = s.importHeaders,
                                   .rows = s.importRows, .emptyRows = m_emptyRows};
    PatientImportColumnMapping columns;
    // The map runs in ascending index, so the columns arrive in the order of the file.
    for (const auto& [index, field] : s.importMapping) columns.emplace_back(index, field);
    m_memo = PatientImportService::buildPatients(table, columns, officeId);
    // The key is stored after the build, so an exception from buildPatients leaves the earlier
    // memo and its key matching.
    m_memoMapping = s.importMapping;
    m_memoGeneration = m_fileGeneration;
    m_memoOfficeId = officeId;
    return *m_memo;
}

namespace {

const QString kPatientImportJob = u"Patienten-Import"_qs;

// The import's batches and its failure message, held by the confirmed writes: they run to their end when the
// wizard goes, quitting waits for them, and a second import of the practice waits until this one ended.
QCoro::Task<void> importPatientsAndTell(std::function<QCoro::Task<PatientImportResult>(PatientImportBuildResult)> importPatients,
                                        PatientImportBuildResult preview, ToastRef toasts, QPointer<QObject> where,
                                        std::shared_ptr<std::optional<PatientImportResult>> outcome) {
    // Uses its parameters alone and no member of the model, which may be deleted before the last
    // batch ends. A filled outcome means success; one still empty afterwards means failure.
    QString error;
    try {
        *outcome = co_await importPatients(std::move(preview));
    } catch (...) {
        error = failureMessage(std::current_exception());
    }
    // Success is shown through the wizard's state. Failure gets its toast here, so it is reported
    // even when the wizard has gone.
    if (*outcome) co_return;
    debugLog(u"❌ Patienten-Import fehlgeschlagen: "_qs + error);
    toasts->logError(where, u"Patienten konnten nicht importiert werden."_qs);
}

}  // namespace

QCoro::Task<void> OnboardingImportModel::runImportTask() {
    const OnboardingState& s = state();
    // While the mapping loads, importMapping is still empty, so a preview built now would not
    // reflect the columns.
    if (!s.officeId || s.mappingLoading || s.importPhase == OnboardingImportPhase::importing) co_return;
    // A copy, because the memo may be rebuilt while the import runs.
    PatientImportBuildResult preview = importPreview();
    if (preview.patients.empty() || !m_deps.importPatients) co_return;
    const ToastRef toasts(m_wizard.toast());
    const QPointer<QObject> where = m_wizard.context();
    // Owned by the job and this coroutine together, so it outlives whichever ends first.
    auto outcome = std::make_shared<std::optional<PatientImportResult>>();
    ConfirmedJob* job = ConfirmedWrites::shared().startAlone(
        kPatientImportJob,
        [importPatients = m_deps.importPatients, preview = std::move(preview), toasts, where, outcome](ConfirmedJob*) {
            // The arguments are passed by value into the new coroutine, which therefore does not
            // depend on this closure or its captures.
            return importPatientsAndTell(importPatients, preview, toasts, where, outcome);
        },
        OwnerGuard<QObject>(this));
    // No job means one of this name is still running, for example from another wizard, whose phase
    // this state does not show.
    if (!job) {
        toasts->logBlocked(where, u"Ein Patienten-Import läuft bereits."_qs);
        co_return;
    }
    // Set once the job is accepted, so a refused start leaves the phase as it was.
    update([](OnboardingState& st) { st.importPhase = OnboardingImportPhase::importing; });
    OwnerGuard<OnboardingImportModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    // The model or the wizard may be deleted during this wait. The job then ends on its own and
    // only the state updates below are left out.
    co_await job->untilEnded();
    if (!self || !wizard || m_wizard.isDisposed()) co_return;
    if (*outcome) {
        update([&](OnboardingState& st) {
            st.importPhase = OnboardingImportPhase::finished;
            st.importResult = **outcome;
        });
        co_return;
    }
    // Rows and mapping stay in the state, so the same file can be corrected and run again without
    // picking it anew.
    update([](OnboardingState& st) {
        st.importPhase = OnboardingImportPhase::mapping;
        st.importError = u"Der Import ist fehlgeschlagen. Bitte Zuordnung prüfen und erneut versuchen."_qs;
    });
}

void OnboardingImportModel::resetImportFile() {
    if (state().importPhase == OnboardingImportPhase::importing) return;
    // Makes loadMapping drop an answer still on its way for the removed file, and outdates the
    // memo.
    ++m_fileGeneration;
    m_emptyRows = 0;
    update([](OnboardingState& s) {
        s.importPhase = OnboardingImportPhase::idle;
        s.importFileName.reset();
        s.importHeaders.clear();
        s.importRows.clear();
        s.importMapping.clear();
        s.mappingLoading = false;
        s.aiMappingUsed = false;
        s.importError.reset();
        s.importResult.reset();
    });
}

// These texts are the value of the phase property, so renaming one changes what QML receives.
QString OnboardingImportModel::phaseName() const {
    switch (state().importPhase) {
    case OnboardingImportPhase::idle: return u"idle"_qs;
    case OnboardingImportPhase::mapping: return u"mapping"_qs;
    case OnboardingImportPhase::importing: return u"importing"_qs;
    case OnboardingImportPhase::finished: return u"finished"_qs;
    }
    // Reached only with a value outside the enum. The switch has no default, which lets the
    // compiler warn about a phase added later.
    return u"idle"_qs;
}

bool OnboardingImportModel::mappingLoading() const { return state().mappingLoading; }
QString OnboardingImportModel::error() const { return state().importError.value_or(QString()); }

QString OnboardingImportModel::description() const {
    const int n = int(state().importRows.size());
    return state().importFileName.value_or(QString()) + u" — "_qs + QString::number(n) + u' ' +
           (n == 1 ? u"Zeile"_qs : u"Zeilen"_qs) + u" erkannt."_qs;
}

// With 3 patients and 1 row skipped the text ends in "3 Patienten werden importiert, 1 Zeile ohne
// Namen übersprungen". Without patients the skipped rows are not mentioned.
QString OnboardingImportModel::previewHeading() const {
    const PatientImportBuildResult& p = importPreview();
    const int n = int(p.patients.size());
    if (n == 0) return u"Keine importierbaren Patienten gefunden"_qs;
    QString text = u"Vorschau — "_qs + QString::number(n) + u' ' + (n == 1 ? u"Patient wird"_qs : u"Patienten werden"_qs) +
                   u" importiert"_qs;
    if (p.skipped > 0)
        text += u", "_qs + QString::number(p.skipped) + u' ' + (p.skipped == 1 ? u"Zeile"_qs : u"Zeilen"_qs) +
                u" ohne Namen übersprungen"_qs;
    return text;
}

QVariantList OnboardingImportModel::previewRows() const {
    QVariantList rows;
    const std::vector<Patient>& patients = importPreview().patients;
    for (std::size_t i = 0; i < patients.size() && i < std::size_t(kPreviewRows); ++i) {
        const Patient& p = patients[i];
        // No birth date gives a dash; 5 March 1961 gives 05.03.1961.
        QString birth = u"–"_qs;
        if (p.birthDate) {
            const QDate d = p.birthDate->date();
            birth = importTwoDigits(d.day()) + u'.' + importTwoDigits(d.month()) + u'.' + QString::number(d.year());
        }
        const QString email = p.email ? p.email->trimmed() : QString();
        // Trimmed because one of the names may be empty, which would leave a space at the edge.
        // The contact is the email, else the phone number, else a dash.
        rows << QVariantMap{{u"name"_qs, (p.firstName + u' ' + p.lastName).trimmed()},
                            {u"birthDate"_qs, birth},
                            {u"contact"_qs, email.isEmpty() ? importOrDash(p.phoneNumber) : email},
                            {u"place"_qs, importOrDash(p.city)}};
    }
    return rows;
}

// 8 patients give "… und 3 weitere"; 5 or fewer give an empty text.
QString OnboardingImportModel::previewMoreLine() const {
    const int n = previewCount();
    return n > kPreviewRows ? u"… und "_qs + QString::number(n - kPreviewRows) + u" weitere"_qs : QString();
}

// Takes importCount(), not previewCount(), so the label says 0 while the mapping loads.
QString OnboardingImportModel::importButtonLabel() const {
    const int n = importCount();
    return n == 1 ? u"1 Patient importieren"_qs : QString::number(n) + u" Patienten importieren"_qs;
}

QString OnboardingImportModel::finishedTitle() const {
    const int n = state().importResult ? state().importResult->imported : 0;
    return QString::number(n) + u' ' + (n == 1 ? u"Patient"_qs : u"Patienten"_qs) + u" importiert"_qs;
}

// No result yet and nothing skipped both give an empty line.
QString OnboardingImportModel::finishedSkippedLine() const {
    const int n = state().importResult ? state().importResult->skipped : 0;
    if (n <= 0) return {};
    return QString::number(n) + u' ' + (n == 1 ? u"Zeile wurde"_qs : u"Zeilen wurden"_qs) +
           u" übersprungen (kein Vor- und Nachname)."_qs;
}

QString OnboardingImportModel::finishedExistingLine() const {
    const int n = state().importResult ? state().importResult->existing : 0;
    if (n <= 0) return {};
    return QString::number(n) + u' ' +
           (n == 1 ? u"Patient war schon vorhanden und wurde"_qs : u"Patienten waren schon vorhanden und wurden"_qs) +
           u" nicht erneut angelegt."_qs;
}

QStringList OnboardingImportModel::previewNotes() const {
    const PatientImportBuildResult& p = importPreview();
    return importNotes(p.repeated, p.emptyRows, p.notices, false);
}

// Reads the stored result, not the preview, so the lines report what the import returned.
QStringList OnboardingImportModel::finishedNotes() const {
    if (!state().importResult) return {};
    const PatientImportResult& r = *state().importResult;
    return importNotes(r.repeated, r.emptyRows, r.notices, true);
}

}  // namespace halvex
