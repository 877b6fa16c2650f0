/*
 * Backs the editor of an anamnesis form: open() turns the form into a list of drafts, edits on
 * them arrive through signals in rebuild(), and saveForm() checks the drafts, turns them back into
 * a record and writes it. draftsChanged tells that the list itself has changed, changed that
 * something shown has. Storage is reached through the functions in m_deps. askRemove() and
 * saveForm() wait for dialogs or storage and may outlive the screen, so both test their owner
 * guard before they touch the view model again.
 */
#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/anamnesis/anamnesis_form_rules.h"
#include "ui/shared/views/icons.h"

#include <QPointer>

namespace halvex {

// A service that is not there leaves its functions empty, and saveForm() then refuses to write.
// The lambdas refer to the services by reference, so these must outlive every copy of the
// dependencies, including the one a running save holds.
AnamnesisFormEditorViewModel::Dependencies AnamnesisFormEditorViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.getAll = [&entities] { return entities.getAll<AnamnesisForm>(); };
        d.add = [&entities](AnamnesisForm form) { return entities.add(std::move(form)); };
        // The base is the record as it was read before the change; it goes along so that the
        // update can be checked against it.
        d.update = [&entities](AnamnesisForm form, AnamnesisForm base) {
            return updateChecked(entities, std::move(form), std::move(base));
        };
    }
    if (registry.isRegistered<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    return d;
}

AnamnesisFormEditorViewModel::AnamnesisFormEditorViewModel(QObject* parent)
    : AnamnesisFormEditorViewModel(registryDependencies(), parent) {}

// The base class is initialised first and reads deps.toast, so moving deps into the member
// afterwards takes nothing away from it.
AnamnesisFormEditorViewModel::AnamnesisFormEditorViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<AnamnesisFormEditorState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    // The header card's title follows the name as it is typed.
    connect(&m_name, &TextController::textChanged, this, &AnamnesisFormEditorViewModel::changed);
}

AnamnesisFormEditorViewModel::~AnamnesisFormEditorViewModel() = default;

// An entry without arguments, or with arguments but no form, opens an empty editor for a new form.
void AnamnesisFormEditorViewModel::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<AnamnesisFormEditorRouteArgs>(router, entryId);
    open(a ? a->form : std::nullopt);
}

void AnamnesisFormEditorViewModel::open(std::optional<AnamnesisForm> form) {
    // Only the first call counts; a later one would overwrite what has been typed and append the
    // fields a second time.
    if (m_opened) return;
    m_opened = true;
    m_form = std::move(form);
    if (m_form) {
        m_name.setText(m_form->name);
        m_showComplaints = m_form->showComplaints;
        m_defaultType = m_form->defaultForType;
        // Each draft is filled before makeDraft() connects it, so loading the fields causes no
        // rebuild per field, just the one at the end.
        for (const AnamnesisFormField& f : m_form->fieldList()) m_drafts.push_back(makeDraft(AnamnesisFieldDraft::from(f, this)));
    }
    Q_EMIT draftsChanged();
    rebuild();
}

// Every draft that enters the list has to pass through here, whether loaded, added or imported;
// otherwise its edits would not reach the view.
AnamnesisFieldDraft* AnamnesisFormEditorViewModel::makeDraft(AnamnesisFieldDraft* draft) {
    // The label of an info block is read text: typing it rebuilds nothing.
    connect(draft->label(), &TextController::textChanged, this, [this, draft] {
        // The kind is looked up while typing, not when connecting, so switching a field to or from
        // info needs no new connection.
        if (!draft->isInfo()) rebuild();
    });
    connect(draft->options(), &TextController::textChanged, this, &AnamnesisFormEditorViewModel::rebuild);
    connect(draft->section(), &TextController::textChanged, this, &AnamnesisFormEditorViewModel::rebuild);
    connect(draft, &AnamnesisFieldDraft::changed, this, &AnamnesisFormEditorViewModel::rebuild);
    return draft;
}

void AnamnesisFormEditorViewModel::rebuild() {
    // Raised before the signal, so whoever is woken by changed already sees the new revision.
    // Typing the form's name emits changed without coming through here and leaves the revision as
    // it is.
    ++m_revision;
    Q_EMIT changed();
}

QString AnamnesisFormEditorViewModel::pageTitle() const {
    return m_form ? u"Anamnesebogen bearbeiten"_qs : u"Neuer Anamnesebogen"_qs;
}

QString AnamnesisFormEditorViewModel::headerTitle() const {
    return m_name.text().isEmpty() ? u"Anamnesebogen"_qs : m_name.text();
}

void AnamnesisFormEditorViewModel::setShowComplaints(bool show) {
    if (show == m_showComplaints) return;
    m_showComplaints = show;
    rebuild();
}

void AnamnesisFormEditorViewModel::setDefaultTypeValue(const QString& value) {
    // Both the empty text and "none", the value of the first entry in defaultTypeItems(), mean
    // that the form is no default.
    const std::optional<QString> next = value.isEmpty() || value == u"none" ? std::nullopt : std::optional<QString>(value);
    if (next == m_defaultType) return;
    m_defaultType = next;
    rebuild();
}

QList<QObject*> AnamnesisFormEditorViewModel::draftObjects() const {
    QList<QObject*> out;
    for (AnamnesisFieldDraft* d : m_drafts) out << d;
    return out;
}

QVariantList AnamnesisFormEditorViewModel::defaultTypeItems() {
    // This entry has no counterpart in the enum table and has to be put in front by hand; it is
    // the way to take a default back.
    QVariantList out{QVariantMap{{u"value"_qs, u"none"_qs}, {u"label"_qs, u"Kein Standard"_qs}}};
    for (const auto& e : EnumTable<AppointmentType>::entries)
        out << QVariantMap{{u"value"_qs, e.stored.toString()}, {u"label"_qs, e.label.toString()}};
    return out;
}

QVariantList AnamnesisFormEditorViewModel::fieldTypeItems() {
    QVariantList out;
    for (const auto& e : EnumTable<AnamnesisFieldType>::entries)
        out << QVariantMap{{u"value"_qs, e.stored.toString()}, {u"label"_qs, e.label.toString()}};
    return out;
}

// The number keeps ids apart that are made within the same microsecond, as in an import. Time
// 1700000000000000 and number 3 give "f1700000000000000_3".
QString AnamnesisFormEditorViewModel::newFieldId(int n) const {
    const qint64 us = m_deps.micros ? m_deps.micros() : Clock::now().micros();
    return u"f"_qs + QString::number(us) + u"_"_qs + QString::number(n);
}

void AnamnesisFormEditorViewModel::addField() {
    // The count is taken before the draft is added, so the first field of an empty form gets the
    // number 0.
    auto* draft = new AnamnesisFieldDraft(newFieldId(draftCount()), this);
    // A new field lands in the last section.
    if (!m_drafts.empty()) draft->section()->setText(m_drafts.back()->section()->text());
    // Connected only after the section has been copied, so that the copying does not rebuild.
    m_drafts.push_back(makeDraft(draft));
    Q_EMIT draftsChanged();
    rebuild();
}

// A step beyond either end is ignored. The target is the final position, because erasing closes
// the gap first: moving A in [A, B, C] by 1 leaves [B, C], and inserting at 1 gives [B, A, C].
void AnamnesisFormEditorViewModel::move(int index, int step) {
    const int target = index + step;
    if (index < 0 || index >= draftCount() || target < 0 || target >= draftCount()) return;
    AnamnesisFieldDraft* draft = m_drafts[size_t(index)];
    m_drafts.erase(m_drafts.begin() + index);
    m_drafts.insert(m_drafts.begin() + target, draft);
    Q_EMIT draftsChanged();
    rebuild();
}

QCoro::Task<void> AnamnesisFormEditorViewModel::askRemove(int index) {
    if (index < 0 || index >= draftCount()) co_return;
    // Remembers the draft and not its index, since the list can change or the draft can be deleted
    // while the question is open.
    QPointer<AnamnesisFieldDraft> draft = m_drafts[size_t(index)];
    OwnerGuard<AnamnesisFormEditorViewModel> self(this);
    const std::optional<bool> confirmed = co_await alert({.title = u"Feld löschen"_qs,
                                                          .message = u"Dieses Feld wirklich löschen?"_qs,
                                                          .confirmLabel = u"Löschen"_qs,
                                                          .cancelLabel = u"Abbrechen"_qs,
                                                          .destructive = true});
    // Only a clear yes removes the field; a dialog that ends without an answer counts as no.
    if (!self || !draft || confirmed != true) co_return;
    // The draft may have moved meanwhile.
    for (int i = 0; i < draftCount(); ++i)
        if (m_drafts[size_t(i)] == draft) removeField(i);
}

void AnamnesisFormEditorViewModel::removeField(int index) {
    if (index < 0 || index >= draftCount()) return;
    AnamnesisFieldDraft* draft = m_drafts[size_t(index)];
    m_drafts.erase(m_drafts.begin() + index);
    Q_EMIT draftsChanged();
    draft->disconnect(this);
    // Deleted later, not here, since the view may still be using the draft, and the loop in
    // askRemove() goes on comparing against it after this call.
    draft->deleteLater();
    rebuild();
}

void AnamnesisFormEditorViewModel::setFieldType(int index, const QString& type) {
    if (index < 0 || index >= draftCount()) return;
    // No rebuild here: the draft emits changed when the kind really differs, and that signal leads
    // to rebuild().
    m_drafts[size_t(index)]->setType(anamnesisFieldTypeFromValue(OptText(type)));
}

void AnamnesisFormEditorViewModel::setFieldRequired(int index, bool required) {
    if (index < 0 || index >= draftCount()) return;
    m_drafts[size_t(index)]->setRequired(required);
}

void AnamnesisFormEditorViewModel::dismissSkipped() {
    if (m_skipped.isEmpty()) return;
    m_skipped.clear();
    rebuild();
}

// Groups neighbours, not equal names: sections A, A, B, A give the runs {0, 1}, {2} and {3}.
std::vector<std::vector<int>> AnamnesisFormEditorViewModel::groupDraftIndexes() const {
    std::vector<std::vector<int>> out;
    QString key;
    for (int i = 0; i < draftCount(); ++i) {
        const QString k = m_drafts[size_t(i)]->section()->text().trimmed();
        // The test for an empty result is needed for a first draft without section: its name
        // equals the initial key, and without a run there would be nothing to append to.
        if (out.empty() || k != key) out.emplace_back();
        key = k;
        out.back().push_back(i);
    }
    return out;
}

QVariantMap AnamnesisFormEditorViewModel::sectionOf(int index) const {
    for (const auto& run : groupDraftIndexes()) {
        // The runs have no gaps, so the first and last index are enough to tell whether the field
        // belongs to one. In the run {0, 1}, index 1 is the end but not the start.
        if (index < run.front() || index > run.back()) continue;
        const QString name = m_drafts[size_t(run.front())]->section()->text().trimmed();
        return {{u"title"_qs, name.isEmpty() ? u"Fragen"_qs : name},
                {u"start"_qs, index == run.front()},
                {u"end"_qs, index == run.back()}};
    }
    // Reached for an index outside the list, which is treated as a section of its own.
    return {{u"title"_qs, u"Fragen"_qs}, {u"start"_qs, true}, {u"end"_qs, true}};
}

QVariantMap AnamnesisFormEditorViewModel::previewField(int index) const {
    if (index < 0 || index >= draftCount()) return {};
    return anamnesis_form::fieldToVariant(m_drafts[size_t(index)]->preview());
}

// Leaves out fields without a label, so a half-typed form can be collected at any time. saveForm()
// refuses such fields beforehand, so nothing is dropped when saving.
std::vector<AnamnesisFormField> AnamnesisFormEditorViewModel::collectFields() const {
    std::vector<AnamnesisFormField> out;
    for (AnamnesisFieldDraft* d : m_drafts)
        if (!d->label()->text().trimmed().isEmpty()) out.push_back(d->collected());
    return out;
}

QVariantList AnamnesisFormEditorViewModel::collectedFields() const { return anamnesis_form::fieldsToVariant(collectFields()); }

QCoro::Task<std::optional<bool>> AnamnesisFormEditorViewModel::alert(DialogAlertArgs args) {
    // An alert function among the dependencies takes the place of the real dialog.
    if (m_deps.alert) co_return co_await m_deps.alert(std::move(args));
    co_return co_await showDialogAlert(std::move(args));
}

// The result is true only if the record has been written. The checks come before the saving state
// is set, and the first one that fails ends the attempt with its message.
QCoro::Task<bool> AnamnesisFormEditorViewModel::saveForm() {
    // A second call during a save ends here without a message.
    if (state().isSaving) co_return false;
    const QString name = trimmedName();
    if (name.isEmpty()) {
        toast().logBlocked(context(), u"Bitte einen Namen eingeben."_qs);
        co_return false;
    }
    // Has to come before collectFields(), which would silently leave out the unlabelled fields.
    for (AnamnesisFieldDraft* d : m_drafts)
        if (d->label()->text().trimmed().isEmpty()) {
            toast().logErrorUnreported(context(), u"Bitte jedem Feld eine Bezeichnung geben."_qs);
            co_return false;
        }
    const std::vector<AnamnesisFormField> fields = collectFields();
    // Info blocks are no questions, so a form made of them alone is refused, and so is one without
    // any field.
    if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return f.type != AnamnesisFieldType::info; })) {
        toast().logErrorUnreported(context(), u"Bitte mindestens eine Frage erstellen."_qs);
        co_return false;
    }
    // A choice that offers nothing could never be answered.
    for (const AnamnesisFormField& f : fields)
        if ((f.type == AnamnesisFieldType::select || f.type == AnamnesisFieldType::multiselect) && f.options.isEmpty()) {
            toast().logErrorUnreported(context(), u"Bitte für \""_qs + f.label +
                                            u"\" Optionen eintragen (eine pro Zeile) oder einen anderen Feldtyp wählen."_qs);
            co_return false;
        }
    if (!m_deps.getOfficeId || !m_deps.add || !m_deps.update) co_return false;

    OwnerGuard<AnamnesisFormEditorViewModel> self(this);
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    // A copy, as are the values below: the coroutine goes on after the view model is gone, and
    // edits made during the save do not get into the record.
    auto deps = m_deps;
    const std::optional<QString> defaultType = m_defaultType;
    const std::optional<AnamnesisForm> edited = m_form;
    // A form that was handed over without an id counts as new and is added, not updated.
    const std::optional<qint64> ownId = m_form ? m_form->id : std::nullopt;
    const bool showComplaints = m_showComplaints;
    setState({.isSaving = true});
    // Ends the saving state if the view model is still there and passes the result through, so
    // that it can stand in a co_return.
    const auto done = [&](bool ok) {
        if (self && !self->isDisposed()) self->setState({.isSaving = false});
        return ok;
    };

    std::optional<AnamnesisForm> other;
    if (defaultType) {
        std::vector<AnamnesisForm> stored;
        try {
            if (deps.getAll) stored = co_await deps.getAll();
        } catch (const std::exception& e) {
            debugLog(u"❌ Anamnesebögen nicht lesbar: "_qs + QString::fromUtf8(e.what()));
        }
        // Deleted forms and the edited one itself do not count; a new form has no id, so it is
        // compared with every stored one. The search ends at the first match.
        for (const AnamnesisForm& f : stored)
            if (!f.deleted && (!ownId || f.id != ownId) && f.defaultForType == defaultType) {
                other = f;
                break;
            }
        if (other) {
            // alert() is a member, so the view model has to be alive before the call and is
            // checked again after the wait.
            if (!self || self->isDisposed()) co_return done(false);
            const QString typeLabel = label(appointmentTypeFromValue(OptText(*defaultType)));
            const std::optional<bool> confirmed = co_await alert(
                {.title = u"Standard ersetzen"_qs,
                 .message = u"\""_qs + typeLabel + u"\" ist bereits Standard für den Bogen \""_qs + other->name +
                            u"\". Beim Speichern wird der Standard dort entfernt."_qs,
                 .confirmLabel = u"Speichern"_qs,
                 .cancelLabel = u"Abbrechen"_qs,
                 .confirmIcon = int(icons::Save)});
            if (!self || self->isDisposed() || confirmed != true) co_return done(false);
        }
    }

    // Both are kept for after the try block, where the messages are chosen; gone goes with ok
    // being false.
    bool ok = false;
    bool gone = false;
    try {
        const qint64 officeId = co_await deps.getOfficeId();
        const Timestamp now = Clock::now();
        const QString encoded = AnamnesisFormField::encode(fields);
        AnamnesisForm record;
        if (ownId && edited) {
            record = edited->copyWith({.officeId = officeId,
                                       .name = name,
                                       .fields = encoded,
                                       .showComplaints = showComplaints,
                                       .defaultForType = CopyArg<QString>(defaultType)},
                                      now);
        } else {
            record = AnamnesisForm{.id = std::nullopt,
                                   .officeId = officeId,
                                   .name = name,
                                   .fields = encoded,
                                   .showComplaints = showComplaints,
                                   .defaultForType = defaultType,
                                   .createdAt = now,
                                   .updatedAt = now,
                                   .deleted = false};
        }
        // Stays true when no other form holds the default, so that the write below is not held up.
        bool otherCleared = true;
        if (other) {
            AnamnesisForm cleared = *other;
            cleared.defaultForType = std::nullopt;
            cleared.updatedAt = now;
            // The release comes before the own write and uses the form as it was just read as
            // base. Any result but Updated blocks that write, and the user gets the general error.
            otherCleared = co_await deps.update(cleared, *other) == UpdateResult::Updated;
            if (!otherCleared) debugLog(u"❌ Standard des anderen Anamnesebogens nicht entfernt"_qs);
        }
        // Two forms must not hold one default: without the other's release nothing is written.
        if (otherCleared && ownId) {
            // The base is the form as it was opened, not a fresh read.
            const UpdateResult result = co_await deps.update(record, *edited);
            ok = result == UpdateResult::Updated;
            gone = result == UpdateResult::Gone;
        } else if (otherCleared) {
            // The add counts as done only if it returns a value.
            ok = (co_await deps.add(record)).has_value();
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ Anamnesebogen nicht gespeichert: "_qs + QString::fromUtf8(e.what()));
        ok = false;
    }
    // A form deleted elsewhere gets its own message in place of the general one. Both come before
    // the check for the view model, so a failure is also reported after the screen has closed.
    if (gone)
        tellDeletedElsewhere(*toasts, where, u"Der Anamnesebogen"_qs);
    else if (!ok)
        toasts->logError(where, u"Bogen konnte nicht gespeichert werden."_qs);
    // With the screen gone there is nothing to reset or close, but the caller still learns whether
    // the record was written.
    if (!self || self->isDisposed()) co_return ok;
    done(ok);
    if (ok) {
        toasts->logInfo(where, u"Anamnesebogen gespeichert."_qs);
        Q_EMIT closeRequested();
    }
    co_return ok;
}

// The returned function may be called after the editor is gone and then gives an empty id. Numbers
// start behind the present drafts: with three of them, k = 0 gives the ending "_3".
AnamnesisFormImportHelper::IdMaker AnamnesisFormEditorViewModel::importIds() const {
    QPointer<const AnamnesisFormEditorViewModel> self(this);
    return [self](int k) { return self ? self->newFieldId(k + self->draftCount()) : QString(); };
}

void AnamnesisFormEditorViewModel::applyImport(const AnamnesisFormImportResult& result) {
    // Imported fields are appended; those already in the editor stay.
    for (const AnamnesisFormField& f : result.fields) m_drafts.push_back(makeDraft(AnamnesisFieldDraft::from(f, this)));
    // Replaces the list of the previous import instead of adding to it.
    m_skipped = result.skipped;
    if (!result.fields.empty()) Q_EMIT draftsChanged();
    // Needed even if no field came in, because the skipped entries may have changed.
    rebuild();
    const size_t n = result.fields.size();
    toast().logInfo(context(), n == 0   ? u"Keine neuen Felder übernommen."_qs
                               : n == 1 ? u"Ein Feld übernommen."_qs
                                        : QString::number(n) + u" Felder übernommen."_qs);
}

// A key that is missing from the map reads as an empty list.
void AnamnesisFormEditorViewModel::applyImportResult(const QVariantMap& result) {
    AnamnesisFormImportResult r{.fields = anamnesis_form::fieldsFromVariant(result.value(u"fields"_qs).toList()),
                                .skipped = result.value(u"skipped"_qs).toStringList()};
    applyImport(r);
}

void AnamnesisFormEditorViewModel::dispose() {
    // From here on a change of a draft's kind or required flag no longer reaches rebuild(). The
    // drafts stay in the list and, as children of the view model, are deleted with it.
    for (AnamnesisFieldDraft* d : m_drafts) d->disconnect(this);
    StateViewModel<AnamnesisFormEditorState>::dispose();
}

}  // namespace halvex
