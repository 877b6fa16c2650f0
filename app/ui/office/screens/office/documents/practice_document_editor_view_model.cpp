/*
 * Feeds a wording editor from three streams: the documents, the practice record and the rights.
 * `setKind` starts listening once; the first document list fills the text, and later lists only
 * change what the text is compared with. Each arrival and each edit emits `changed`, on which the
 * computed properties are read again. `saveFlow` asks the user and then calls `save`, which checks
 * the conditions itself and writes. After a dialog or a write the view model may be gone, so the
 * coroutines check a guard before touching it.
 */
#include "ui/office/screens/office/documents/practice_document_editor_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

#include <QPointer>

namespace halvex {

// The range may come in either order. For "Hallo Welt" with start 10, end 6 and "{{email}}", the
// ends are swapped to 6 and 10, the text becomes "Hallo {{email}}" and the cursor is 6 + 9 = 15.
PlaceholderInsertion insertPlaceholderAt(const QString& text, int start, int end, const QString& placeholder) {
    const int size = int(text.size());
    // One negative end sends both to the end of the text, so the placeholder is appended.
    // Otherwise only the upper bound needs cutting.
    int from = start < 0 || end < 0 ? size : std::min(start, size);
    int to = start < 0 || end < 0 ? size : std::min(end, size);
    if (from > to) std::swap(from, to);
    return {.text = text.left(from) + placeholder + text.mid(to), .cursor = from + int(placeholder.size())};
}

// A service that is not there leaves its streams and functions empty, and `save` then refuses to
// write. The lambdas keep references to the services, which therefore have to outlive the view
// model.
PracticeDocumentEditorViewModel::Dependencies PracticeDocumentEditorViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.documents = entities.observe<OfficeDocument>();
        d.add = [&entities](OfficeDocument doc) { return entities.add(std::move(doc)); };
        d.update = [&entities](OfficeDocument doc, OfficeDocument base) {
            return updateChecked(entities, std::move(doc), std::move(base));
        };
        d.remove = [&entities](qint64 id) { return entities.delete_<OfficeDocument>(id); };
    }
    if (registry.isRegistered<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.office = office.observeOffice();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    return d;
}

PracticeDocumentEditorViewModel::PracticeDocumentEditorViewModel(QObject* parent)
    : PracticeDocumentEditorViewModel(QString(), registryDependencies(), parent) {}

// The base class is initialised first, so `deps.toast` is read before `deps` is moved into the
// member. An empty kind starts nothing and leaves that to `openRoute`.
PracticeDocumentEditorViewModel::PracticeDocumentEditorViewModel(QString kind, Dependencies deps, QObject* parent)
    : StateViewModel<PracticeDocumentEditorState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    connect(&m_text, &TextController::textChanged, this, &PracticeDocumentEditorViewModel::changed);
    if (!kind.isEmpty()) setKind(kind);
}

void PracticeDocumentEditorViewModel::openRoute(QObject* router, int entryId) {
    if (const auto a = routeArgsOf<PracticeDocumentEditorRouteArgs>(router, entryId)) setKind(a->docType);
}

void PracticeDocumentEditorViewModel::setKind(const QString& kind) {
    // A second call would add a second set of listeners and change the kind under a text already
    // being edited.
    if (m_started) return;
    m_started = true;
    m_kind = kind;
    listenTo(m_deps.documents, [this](const std::vector<OfficeDocument>& list) {
        m_documents = list;
        // Only the first list sets the text; a later one, such as after a sync, must not overwrite
        // what the user has typed. The flag is set before `setText`, because that emits `changed`
        // and the readers already need `m_loaded`.
        if (!m_loaded) {
            m_loaded = true;
            m_text.setText(practiceDocumentTemplateFor(m_kind, m_documents));
        }
        Q_EMIT changed();
    });
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        m_office = office;
        // The stream can deliver "no office" too. That does not count as arrived, so saving stays
        // blocked.
        m_officeArrived = office.has_value();
        Q_EMIT changed();
    });
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        m_canEdit = rights.can(OfficePermission::officeSettings);
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

void PracticeDocumentEditorViewModel::dispose() {
    // Cuts the text's signal first, so a late edit no longer emits `changed` from a disposed view
    // model.
    m_text.disconnect(this);
    StateViewModel<PracticeDocumentEditorState>::dispose();
}

QString PracticeDocumentEditorViewModel::title() const { return practiceDocumentTitle(m_kind); }
QString PracticeDocumentEditorViewModel::defaultTemplate() const { return defaultPracticeDocumentTemplate(m_kind); }

// Blanks at both ends are ignored here but not in `hasChanges`: the default text plus a trailing
// blank is still the default, yet counts as a change.
bool PracticeDocumentEditorViewModel::isDefault() const {
    return m_text.text().trimmed() == defaultTemplate().trimmed();
}

bool PracticeDocumentEditorViewModel::hasChanges() const {
    // Compares with the newest rows received, not with the wording the editor opened with. Before
    // the first list there is nothing to compare, so it answers false.
    return m_loaded && m_text.text() != practiceDocumentTemplateFor(m_kind, m_documents);
}

QString PracticeDocumentEditorViewModel::previewText() const {
    return renderPracticeDocumentText(m_text.text(), m_office);
}

bool PracticeDocumentEditorViewModel::canSave() const {
    // `isSaving` is part of the condition, so a second save cannot start while one is running.
    return m_canEdit && m_loaded && m_officeArrived && !state().isSaving;
}

QVariantList PracticeDocumentEditorViewModel::placeholders() {
    static const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"{{praxis}}", u"Name der Praxis"},
        {u"{{inhaber}}", u"Inhaber der Praxis"},
        {u"{{strasse}}", u"Straße und Hausnummer"},
        {u"{{plz_ort}}", u"PLZ und Ort"},
        {u"{{anschrift}}", u"Straße, PLZ und Ort in einer Zeile"},
        {u"{{telefon}}", u"Telefonnummer"},
        {u"{{email}}", u"E-Mail-Adresse"},
        {u"{{website}}", u"Website"},
    };
    QVariantList out;
    for (const auto& [placeholder, description] : table)
        out << QVariantMap{{u"placeholder"_qs, QString::fromUtf16(placeholder)},
                           {u"description"_qs, QString::fromUtf16(description)}};
    return out;
}

int PracticeDocumentEditorViewModel::insertPlaceholder(const QString& placeholder, int selectionStart, int selectionEnd) {
    const PlaceholderInsertion next = insertPlaceholderAt(m_text.text(), selectionStart, selectionEnd, placeholder);
    m_text.setText(next.text);
    // Setting the whole text does not place the cursor, so the caller gets the position to set.
    return next.cursor;
}

void PracticeDocumentEditorViewModel::resetToDefault() { m_text.setText(defaultTemplate()); }

QCoro::Task<std::optional<bool>> PracticeDocumentEditorViewModel::alert(DialogAlertArgs args) {
    if (m_deps.alert) co_return co_await m_deps.alert(std::move(args));
    co_return co_await showDialogAlert(std::move(args));
}

QCoro::Task<void> PracticeDocumentEditorViewModel::cancel() {
    if (!hasChanges()) {
        Q_EMIT closeRequested();
        co_return;
    }
    OwnerGuard<PracticeDocumentEditorViewModel> self(this);
    const auto answer = m_deps.discardDialog ? co_await m_deps.discardDialog() : co_await showDiscardChangesDialog([] {});
    // A dialog closed without an answer gives nullopt, which is not equal to true, so the page
    // stays open.
    if (answer == true && self && !self->isDisposed()) Q_EMIT self->closeRequested();
}

QCoro::Task<void> PracticeDocumentEditorViewModel::saveFlow() {
    if (!hasChanges()) {
        Q_EMIT closeRequested();
        co_return;
    }
    // Checked before the question, so the user is not asked to confirm a save that could not
    // happen. Blank text is not caught here; `save` refuses it after the question.
    if (!canSave()) co_return;
    OwnerGuard<PracticeDocumentEditorViewModel> self(this);
    const auto answer = co_await alert(DialogAlertArgs{
        .title = u"Alle Patienten unterschreiben neu"_qs,
        .message = u"Mit dem geänderten Text gilt eine neue Fassung der "_qs + title() +
                   u". Bereits erteilte Unterschriften decken sie nicht ab — jeder Patient unterschreibt sie beim nächsten Fragebogen erneut."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Speichern"_qs,
        .confirmIcon = 0xE161,
    });
    if (answer != true || !self || self->isDisposed()) co_return;
    // `save` tests its conditions again, since rights or data may have changed while the dialog
    // was open.
    const bool stored = co_await self->save();
    if (stored && self && !self->isDisposed()) Q_EMIT self->closeRequested();
}

QCoro::Task<bool> PracticeDocumentEditorViewModel::save() {
    OwnerGuard<PracticeDocumentEditorViewModel> self(this);
    // The toast access and the page are taken before the first suspension, so the outcome can
    // still be told when the view model is gone. `QPointer` turns null if the page is destroyed.
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    const QString text = m_text.text().trimmed();
    if (text.isEmpty()) {
        toasts->logBlocked(where, u"Der Text darf nicht leer sein."_qs);
        co_return false;
    }
    if (!canSave() || !m_deps.getOfficeId || !m_deps.add || !m_deps.update) co_return false;
    auto setSaving = [self](bool on) {
        if (!self) return;
        PracticeDocumentEditorState next = self->state();
        next.isSaving = on;
        self->setState(next);
        Q_EMIT self->changed();
    };
    setSaving(true);
    // Kind, office and functions are copied, because the members must not be read after a
    // `co_await` that the view model may not survive.
    const QString kind = m_kind;
    const std::optional<Office> office = m_office;
    auto deps = m_deps;
    bool stored = false;
    bool gone = false;
    try {
        const qint64 officeId = co_await deps.getOfficeId();
        const Timestamp now = Clock::now();
        // The version is computed over the text with the practice's data filled in, while the row
        // keeps the wording with its placeholders. A changed practice name can therefore lead to
        // another version of the same wording.
        const QString rendered = renderPracticeDocumentText(text, office);
        const QString version = practiceDocumentVersion(practiceDocumentAppendixVersion(kind), kind, rendered);
        // The newest rows at the time of writing.
        const std::vector<OfficeDocument> rows = practiceDocumentRows(kind, self ? self->m_documents : std::vector<OfficeDocument>{});
        if (rows.empty()) {
            stored = (co_await deps.add(OfficeDocument{.officeId = officeId,
                                                       .type = kind,
                                                       .title = practiceDocumentTitle(kind),
                                                       .fileUrl = std::nullopt,
                                                       .content = text,
                                                       .version = version,
                                                       .createdAt = now,
                                                       .updatedAt = now,
                                                       .deleted = false}))
                         .has_value();
        } else {
            // The unchanged row goes along as the base the new one was made from.
            const UpdateResult result = co_await deps.update(rows.front().copyWith({.title = practiceDocumentTitle(kind),
                                                                                    .content = text,
                                                                                    .version = version,
                                                                                    .updatedAt = now}),
                                                             rows.front());
            stored = result == UpdateResult::Updated;
            gone = result == UpdateResult::Gone;
        }
        // The further rows go only after the current one is stored, so a refused update deletes
        // nothing. Index 0 is the row just written. A removal that answers false does not undo the
        // success.
        if (stored && deps.remove)
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (rows[i].id) (void)co_await deps.remove(*rows[i].id);
    } catch (const std::exception& e) {
        debugLog(u"❌ Dokument konnte nicht gespeichert werden: "_qs + QString::fromUtf8(e.what()));
        stored = false;
    }
    // Stands after the try block, so the flag is also cleared when a write throws.
    setSaving(false);
    // Tested first: a row deleted elsewhere also leaves `stored` false and would otherwise get the
    // general error.
    if (gone)
        tellDeletedElsewhere(*toasts, where, u"Das Dokument"_qs);
    else if (stored)
        toasts->logInfo(where, u"Neue Fassung gespeichert."_qs);
    else
        toasts->logError(where, u"Text konnte nicht gespeichert werden."_qs);
    co_return stored;
}

}  // namespace halvex
