/*
 * Fills the treatment form from an opened treatment or leaves it blank for a new one, checks the
 * input and writes the record through injected functions. start() takes effect once: it sets
 * controllers and state, stores a key of the form for the later unsaved-changes test and launches
 * the room setting load. A save validates first, awaits the office id, looks for a duplicate name
 * when creating, then adds or updates. The page can close during an await, so coroutines that
 * touch members afterwards test an OwnerGuard first.
 */
#include "ui/office/screens/leistungen/addtreatment/add_treatment_view_model.h"

#include "core/debug_log.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QPointer>

namespace halvex {

namespace {

const QString kSport = u"sporttherapie"_qs;

QString number(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

// Empty text, "12a", "1,5" and numbers beyond 64 bits all give nullopt, because toLongLong clears
// ok for them; " 30 " gives 30.
std::optional<qint64> integerOf(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

// The position number as typed (trimmed; none when empty); a sport therapy keeps the one it has.
std::optional<QString> positionNumberOf(const QString& typed, const AddTreatmentState& s) {
    // A new sport therapy has no record to take a number from and gets none, whatever was typed.
    if (s.isSport()) return s.treatment ? s.treatment->positionNumber : std::nullopt;
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Keeps "no price" apart from a typed one: blanks give nullopt, and only other text reaches the
// parser.
std::optional<qint64> optionalCents(const QString& text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(parseEuroToCents(text));
}

}  // namespace

// A treatment without an id gives "treatment_0" here, while treatmentHeroTag() gives
// "treatment_null" for it; a new treatment has an empty id.
QString AddTreatmentState::breadcrumbId() const {
    return treatment ? u"treatment_"_qs + QString::number(treatment->id.value_or(0)) : QString();
}

// With a treatment the therapy type plays no part: id 7 gives "treatment_7". Only a new one is
// told apart by its type.
QString treatmentHeroTag(const std::optional<Treatment>& treatment, const std::optional<QString>& therapyType) {
    if (treatment) return u"treatment_"_qs + (treatment->id ? QString::number(*treatment->id) : u"null"_qs);
    return therapyType == kSport ? u"sport_treatment_null"_qs : u"treatment_null"_qs;
}

// The lambdas hold both services by reference, so the services must outlive the view model and the
// coroutines it has started.
AddTreatmentViewModel::Dependencies AddTreatmentViewModel::entityDependencies(UniversalEntityService& entities,
                                                                             OfficeService& office) {
    Dependencies d;
    d.getOffice = [&office] { return office.getOffice(); };
    d.getOfficeId = [&office] { return office.getOfficeId(); };
    d.treatments = [&entities] { return entities.getAll<Treatment>(); };
    d.add = [&entities](Treatment t) { return entities.add(std::move(t)); };
    d.update = [&entities](Treatment t, Treatment base) { return updateChecked(entities, std::move(t), std::move(base)); };
    return d;
}

// Without the services the functions stay empty. The form still opens then: the room setting reads
// as off, and a save ends in the failure toast.
AddTreatmentViewModel::Dependencies AddTreatmentViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isReady<UniversalEntityService>() || !registry.isRegistered<OfficeService>()) return {};
    return entityDependencies(registry.get<UniversalEntityService>(), registry.get<OfficeService>());
}

AddTreatmentViewModel::AddTreatmentViewModel(QObject* parent) : AddTreatmentViewModel(registryDependencies(), parent) {}

// Starts at once, so a later openRoute() finds m_started set and changes nothing.
AddTreatmentViewModel::AddTreatmentViewModel(std::optional<QString> therapyType, std::optional<Treatment> treatment,
                                             Dependencies deps, QObject* parent)
    : AddTreatmentViewModel(std::move(deps), parent) {
    start(std::move(therapyType), std::move(treatment));
}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
AddTreatmentViewModel::AddTreatmentViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<AddTreatmentState>(AddTreatmentState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // Leaving with unsaved input asks first, as the other forms do.
    OwnerGuard<AddTreatmentViewModel> self(this);
    setDiscardGuard([self]() -> QCoro::Task<bool> {
        if (!self || !self->hasUnsavedChanges()) co_return true;
        // Copied into the coroutine's frame, since the view model may be gone before the dialog
        // answers.
        const auto dialog = self->m_deps.discardDialog;
        const std::optional<bool> answer = dialog ? co_await dialog() : co_await showDiscardChangesDialog([] {});
        // Only an explicit true lets the page go; nullopt compares unequal to true and keeps it
        // open.
        co_return answer == true;
    });
}

// One string for all the user can change in the form. The separator keeps neighbouring fields
// apart, so "ab" and "c" differ from "a" and "bc"; trimming means added outer blanks are no
// change.
QString AddTreatmentViewModel::formKey() const {
    QStringList parts;
    for (const TextController* c : {&m_name, &m_shortName, &m_duration, &m_durationPrivate, &m_price, &m_bgPrice,
                                    &m_selfPayPrice, &m_positionNumber})
        parts << c->text().trimmed();
    parts << QString::number(state().withoutTherapist) << QString::number(state().initialConsultation);
    return parts.join(QChar(0x1F));
}

// Before start() there is no stored key to compare with, and during a save leaving does not ask.
bool AddTreatmentViewModel::hasUnsavedChanges() const { return m_started && !m_saving && formKey() != m_storedFormKey; }

void AddTreatmentViewModel::openRoute(QObject* router, int entryId) {
    if (const auto a = routeArgsOf<AddOrUpdateTreatmentRouteArgs>(router, entryId))
        start(a->therapyType, a->treatment);
    else
        start(std::nullopt, std::nullopt);
}

// A second call returns at once, so it cannot overwrite what has been typed. The treatment's own
// therapy type wins over the route's, which is normalised only for a new treatment.
void AddTreatmentViewModel::start(std::optional<QString> therapyType, std::optional<Treatment> treatment) {
    if (m_started) return;
    m_started = true;
    m_routeTherapyType = therapyType;
    AddTreatmentState s;
    s.treatment = treatment;
    s.withoutTherapist = treatment && treatment->withoutTherapist;
    s.initialConsultation = treatment && treatment->initialConsultation;
    s.therapyType = treatment ? treatment->therapyType.value() : Treatment::normalizeTherapyType(therapyType);
    if (treatment) {
        m_name.setText(treatment->name);
        m_shortName.setText(treatment->shortName.value_or(QString()));
        m_duration.setText(QString::number(treatment->duration));
        m_durationPrivate.setText(number(treatment->durationPrivate));
        m_price.setText(formatCentsToEuroInput(treatment->priceCents));
        m_bgPrice.setText(treatment->bgPriceCents ? formatCentsToEuroInput(*treatment->bgPriceCents) : QString());
        m_selfPayPrice.setText(treatment->selfPayPriceCents ? formatCentsToEuroInput(*treatment->selfPayPriceCents)
                                                            : QString());
        m_positionNumber.setText(treatment->positionNumber.value_or(QString()));
    }
    setState(std::move(s));
    // Must come after the controllers and setState(), as the key reads both; taken earlier, the
    // loaded values themselves would count as unsaved changes.
    m_storedFormKey = formKey();
    Q_EMIT routeChanged();
    (void)loadRoomSetting();
}

// Waits for the value that loadRoomSetting() adds at its end, after a failed load too.
QCoro::Task<void> AddTreatmentViewModel::loaded() {
    auto done = m_loaded;
    co_await done->first();
}

QCoro::Task<void> AddTreatmentViewModel::loadRoomSetting() {
    OwnerGuard<AddTreatmentViewModel> self(this);
    auto done = m_loaded;
    std::optional<Office> office;
    try {
        if (m_deps.getOffice) office = co_await m_deps.getOffice();
    } catch (const std::exception& e) {
        debugLog(u"❌ load room setting failed: "_qs + QString::fromUtf8(e.what()));
    }
    // A failed load, no office and an unset value all count as room management off.
    if (self && !isDisposed()) {
        const bool enabled = office && office->roomManagementEnabled.value_or(false);
        if (enabled != state().roomManagementEnabled) {
            // Copied after the await, so a switch flipped during the load is kept.
            AddTreatmentState next = state();
            next.roomManagementEnabled = enabled;
            setState(std::move(next));
        }
    }
    // Runs outside every condition, so whoever awaits loaded() is released even if the load failed
    // or the page has closed.
    done->add(true);
}

// The switch is part of formKey(): flipping it makes the form unsaved, and flipping it back undoes
// that.
AddTreatmentState AddTreatmentViewModel::updateWithoutTherapist(bool value) {
    AddTreatmentState next = state();
    next.withoutTherapist = value;
    setState(next);
    return next;
}

AddTreatmentState AddTreatmentViewModel::updateInitialConsultation(bool value) {
    AddTreatmentState next = state();
    next.initialConsultation = value;
    setState(next);
    return next;
}

// An empty string means valid, and it is also the answer for a field name not listed here. For the
// duration, "0", "-5" and "1,5" all get the one-minute message.
QString AddTreatmentViewModel::validationMessage(const QString& field, const QString& text) const {
    if (field == u"name") return text.trimmed().isEmpty() ? u"Name ist ein Pflichtfeld"_qs : QString();
    if (field == u"duration") {
        if (text.trimmed().isEmpty()) return u"Dauer ist ein Pflichtfeld"_qs;
        const std::optional<qint64> minutes = integerOf(text);
        return minutes && *minutes > 0 ? QString() : u"Dauer muss mindestens 1 Minute betragen."_qs;
    }
    if (field == u"price" || field == u"bgPrice" || field == u"selfPayPrice") return euroInputValidator(text).value_or(QString());
    return {};
}

void AddTreatmentViewModel::setSaving(bool saving) {
    if (m_saving == saving) return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<bool> AddTreatmentViewModel::saveTreatment() {
    // No await lies between this test and setSaving(true), so a second call cannot slip in while a
    // save runs.
    if (m_saving) co_return false;
    // A name of blanks only counts as none: it would be stored empty.
    if (m_name.text().trimmed().isEmpty() || m_duration.text().isEmpty()) {
        debugLog(u"Form not valid – name or duration missing"_qs);
        co_return false;
    }
    // The form's checks hold for every way of saving, not only for the page's button.
    const std::pair<const char16_t*, const TextController*> checked[] = {
        {u"duration", &m_duration}, {u"price", &m_price}, {u"bgPrice", &m_bgPrice}, {u"selfPayPrice", &m_selfPayPrice}};
    // Refused input ends here with a log line only, before the saving state is set and without a
    // toast.
    for (const auto& [field, controller] : checked)
        if (!validationMessage(QString::fromUtf16(field), controller->text()).isEmpty()) {
            debugLog(u"Form not valid – "_qs + QString::fromUtf16(field));
            co_return false;
        }
    OwnerGuard<AddTreatmentViewModel> self(this);
    // The outcome of a write is told also when the page has gone meanwhile.
    const ToastRef toasts(toast());
    // Fetched before the first await, as context() cannot be called once the view model is gone;
    // the QPointer turns null if the object dies.
    const QPointer<QObject> where = context();
    setSaving(true);
    const QString name = m_name.text().trimmed();
    const QString failed = u"Behandlung "_qs + name + u" konnte nicht gespeichert werden."_qs;
    const AddTreatmentState s = state();
    bool stored = false;
    try {
        // The throw lands in the catch below, so a missing function ends like any failed write:
        // failure toast, saving state cleared.
        if (!m_deps.getOfficeId || !m_deps.treatments || !m_deps.add || !m_deps.update)
            throw std::runtime_error("no backend");
        const qint64 officeId = co_await m_deps.getOfficeId();
        // Nothing has been written at this point, so the save just stops without a message.
        if (!self) co_return false;
        if (!s.treatment) {
            const QString key = name.toLower();
            const std::vector<Treatment> existing = co_await m_deps.treatments();
            for (const Treatment& t : existing) {
                // Names clash only within one therapy type, ignoring case and outer blanks: "
                // Massage" matches "massage".
                if (t.therapyType.value() != s.therapyType || t.name.trimmed().toLower() != key) continue;
                toasts->logErrorUnreported(where, u"Eine Behandlung mit diesem Namen existiert bereits."_qs);
                // This early return skips the reset at the end, so it clears the saving state
                // itself.
                if (self) setSaving(false);
                co_return false;
            }
            if (!self) co_return false;
        }
        // An edit starts from the treatment the editor opened, so only what the form changed differs.
        Treatment record = s.treatment ? *s.treatment : Treatment{};
        record.name = name;
        record.shortName = m_shortName.text().trimmed();
        record.duration = integerOf(m_duration.text()).value_or(0);
        record.officeId = officeId;
        record.withoutTherapist = s.withoutTherapist;
        record.durationPrivate = integerOf(m_durationPrivate.text());
        record.priceCents = parseEuroToCents(m_price.text());
        record.bgPriceCents = optionalCents(m_bgPrice.text());
        record.selfPayPriceCents = optionalCents(m_selfPayPrice.text());
        record.positionNumber = positionNumberOf(m_positionNumber.text(), s);
        record.initialConsultation = s.initialConsultation;
        record.therapyType = s.therapyType;
        record.deleted = s.treatment && s.treatment->deleted;
        if (!s.treatment) {
            stored = (co_await m_deps.add(std::move(record))).has_value();
            if (stored) toasts->logInfo(where, u"Behandlung "_qs + name + u" erfolgreich erstellt"_qs);
        } else {
            // The opened treatment goes along as the base for the checked update; record is a
            // separate copy, so moving it leaves s.treatment intact.
            const UpdateResult result = co_await m_deps.update(std::move(record), *s.treatment);
            stored = result == UpdateResult::Updated;
            if (stored) toasts->logInfo(where, u"Behandlung "_qs + name + u" erfolgreich aktualisiert"_qs);
            // Gone has its own message and returns before the general failure toast; a result
            // other than Updated or Gone falls through to that toast.
            if (result == UpdateResult::Gone) {
                tellDeletedElsewhere(*toasts, where, u"Die Behandlung"_qs);
                if (self) setSaving(false);
                co_return false;
            }
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ saveTreatment failed: "_qs + QString::fromUtf8(e.what()));
    }
    if (!stored) toasts->logError(where, failed);
    // The key is renewed before savingChanged is emitted, so hasUnsavedChanges() is already false
    // for whoever reacts to the signal.
    if (self && stored) m_storedFormKey = formKey();
    if (self) setSaving(false);
    co_return stored;
}

void AddTreatmentViewModel::save() { (void)saveAndClose(); }

// Closes only after a stored save. By then the form key is renewed, so the discard guard has
// nothing to ask about; after a failure the page stays with its input.
QCoro::Task<void> AddTreatmentViewModel::saveAndClose() {
    OwnerGuard<AddTreatmentViewModel> self(this);
    const bool saved = co_await saveTreatment();
    if (saved && self && !isDisposed()) Q_EMIT closeRequested();
}

}  // namespace halvex
