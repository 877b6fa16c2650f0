/*
 * Turns a chosen file or a captured picture into form questions and reports them to the import
 * dialog. Both paths switch to analysing, await the helper and meet in handleResult(), which
 * either ends the dialog with the result or shows a toast and returns to choosing. The controller
 * can be closed or destroyed during any await, so each path checks for that before touching
 * members again. The editor, when set, numbers the ids of the new fields.
 */
#include "ui/office/screens/office/anamnesis/anamnesis_form_import_controller.h"

#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/toast/toast_service.h"
#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"
#include "ui/shared/views/anamnesis/anamnesis_form_rules.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/open_file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace halvex {

namespace {

std::optional<AnamnesisFormImportController::Dependencies>& defaults() {
    static std::optional<AnamnesisFormImportController::Dependencies> d;
    return d;
}

// Three outcomes: nullopt when cancelled, a name without bytes when the file cannot be read, and
// name with bytes otherwise.
QCoro::Task<std::optional<PickedDocumentFile>> pickFormFile() {
    const std::optional<QString> path = co_await pickLocalFile(
        u"Bogen auswählen"_qs, u"PDF oder Bild (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"_qs);
    if (!path) co_return std::nullopt;
    PickedDocumentFile file{.fileName = QFileInfo(*path).fileName()};
    QFile f(*path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        // An empty file leaves bytes unset and is therefore reported like an unreadable one.
        if (!bytes.isEmpty()) file.bytes = std::move(bytes);
    }
    co_return file;
}

BackendClient* registryClient() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<BackendClient>() ? &registry.get<BackendClient>() : nullptr;
}

}  // namespace

AnamnesisFormImportController::Dependencies AnamnesisFormImportController::registryDependencies() {
    Dependencies d;
    d.helper = std::make_shared<AnamnesisFormImportHelper>(registryClient());
    d.pickFile = [] { return pickFormFile(); };
    return d;
}

// Affects controllers constructed afterwards, since each copies its dependencies. Passing nullopt
// brings back the registry's.
void AnamnesisFormImportController::setDefaultDependencies(std::optional<Dependencies> deps) { defaults() = std::move(deps); }

AnamnesisFormImportController::AnamnesisFormImportController(QObject* parent)
    : AnamnesisFormImportController(defaults() ? *defaults() : registryDependencies(), parent) {}

AnamnesisFormImportController::AnamnesisFormImportController(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)) {}

// Empty while a PDF is analysed, because no picture is kept for it.
QString AnamnesisFormImportController::imageUrl() const {
    if (m_picture.isEmpty()) return {};
    return u"data:image;base64,"_qs + QString::fromLatin1(m_picture.toBase64());
}

QObject* AnamnesisFormImportController::editor() const { return m_editor.data(); }

// An object of another type casts to null and clears the editor.
void AnamnesisFormImportController::setEditor(QObject* editor) {
    auto* e = qobject_cast<AnamnesisFormEditorViewModel*>(editor);
    if (e == m_editor) return;
    m_editor = e;
    Q_EMIT changed();
}

ToastService& AnamnesisFormImportController::toasts() const {
    return m_deps.toast ? *m_deps.toast : ToastService::shared();
}

// Without an editor the ids are simply f0, f1 and so on.
AnamnesisFormImportHelper::IdMaker AnamnesisFormImportController::ids() const {
    if (m_editor) return m_editor->importIds();
    return [](int k) { return u"f"_qs + QString::number(k); };
}

bool AnamnesisFormImportController::isPdfName(const QString& fileName) {
    return fileName.toLower().endsWith(u".pdf");
}

void AnamnesisFormImportController::setAnalysing(bool on, QByteArray picture) {
    m_analysing = on;
    m_picture = std::move(picture);
    Q_EMIT changed();
}

QCoro::Task<void> AnamnesisFormImportController::pickAndAnalyse() {
    if (m_analysing || !m_deps.pickFile) co_return;
    OwnerGuard<AnamnesisFormImportController> self(this);
    // Toast service and parent are taken before the await, so a read error can be reported even if
    // the controller is gone by then.
    const ToastRef shown(toasts());
    const QPointer<QObject> where = parent();
    // A local copy keeps the callable and its captures alive while the dialog is open, even if the
    // controller is destroyed.
    auto pick = m_deps.pickFile;
    const std::optional<PickedDocumentFile> file = co_await pick();
    if (file && !file->bytes) {
        shown->logError(where, u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    if (!self || m_closed || !file) co_return;
    // Checks again for a running analysis, as a capture may have started while the file dialog was
    // open.
    co_await analyseFile(file->fileName, *file->bytes);
}

// The parameters are taken by value so that the coroutine owns them across its awaits.
QCoro::Task<void> AnamnesisFormImportController::analyseFile(QString fileName, QByteArray bytes) {
    if (m_analysing || m_closed) co_return;
    OwnerGuard<AnamnesisFormImportController> self(this);
    const bool pdf = isPdfName(fileName);
    setAnalysing(true, pdf ? QByteArray() : bytes);
    auto helper = m_deps.helper;
    if (!helper) {
        handleResult(std::nullopt);
        co_return;
    }
    std::optional<AnamnesisFormImportResult> result;
    if (pdf)
        result = co_await helper->analyzePdf(bytes, ids(), m_skip);
    else
        result = co_await helper->analyzeImage(bytes, ids(), m_skip);
    if (!self) co_return;
    handleResult(result);
}

QCoro::Task<void> AnamnesisFormImportController::onCaptured(QByteArray bytes) {
    if (m_analysing || m_closed || bytes.isEmpty()) co_return;
    OwnerGuard<AnamnesisFormImportController> self(this);
    // Shows the picture as captured while the mirror check is still running.
    setAnalysing(true, bytes);
    QByteArray checked;
    if (m_deps.mirrorCheck) {
        auto check = m_deps.mirrorCheck;
        checked = co_await check(bytes);
    } else {
        checked = (co_await ScanOrientationHelper::correctMirroring(registryClient(), bytes)).image;
    }
    if (!self || m_closed) co_return;
    // No picture from the check means going on with the captured one.
    if (checked.isEmpty()) checked = bytes;
    // Signals a change only if the check delivered a different picture.
    if (checked != m_picture) setAnalysing(true, checked);
    auto helper = m_deps.helper;
    if (!helper) {
        handleResult(std::nullopt);
        co_return;
    }
    const bool skip = m_skip;
    const auto result = co_await helper->analyzeImage(checked, ids(), skip);
    if (!self) co_return;
    handleResult(result);
}

void AnamnesisFormImportController::handleResult(const std::optional<AnamnesisFormImportResult>& result) {
    if (m_closed) return;
    // Skipped questions alone are a result too: no fields and two skipped texts still end the
    // dialog.
    if (result && (!result->fields.empty() || !result->skipped.isEmpty())) {
        // Set before the signals, so a slot that calls back in finds the controller closed and no
        // second result can follow.
        m_closed = true;
        Q_EMIT resultReady(*result);
        Q_EMIT finished({{u"fields"_qs, anamnesis_form::fieldsToVariant(result->fields)}, {u"skipped"_qs, result->skipped}});
        return;
    }
    // A file without questions is the user's choice to mend, no fault for crash reporting.
    if (result)
        toasts().logErrorUnreported(parent(), u"Auf der Datei wurden keine Fragen erkannt. Ist es ein Anamnesebogen?"_qs);
    else
        toasts().logError(parent(), u"Bogen konnte nicht ausgelesen werden. Bitte erneut versuchen."_qs);
    // Drops the picture and allows the next attempt.
    setAnalysing(false, {});
}

}  // namespace halvex
