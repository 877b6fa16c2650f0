/*
 * Backs the accident insurers list: it follows the live insurers and permissions, filters them by
 * the search text and turns them into rows for QML. An edit comes back through saveFields(), which
 * builds the changed insurer and the base it is compared with, and hands both to save(). Saving,
 * deleting and importing are coroutines that reach the services through the functions in
 * Dependencies, so they can run against replacements. They report through toasts and do not touch
 * the list themselves; it changes when the insurers stream delivers.
 */
#include "ui/office/screens/accident_insurers/accident_insurers_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/view_model/catalogue_list.h"
#include "ui/shared/view_model/qml_answer.h"

#include <QPointer>

#include <cmath>

namespace halvex {

namespace {

// A missing key gives an invalid QVariant, whose text is empty, so a missing, an empty and an
// all-blank field all come out as absent.
std::optional<QString> cleaned(const QVariantMap& fields, const QString& key) {
    const QString text = fields.value(key).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString orEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

}  // namespace

// What the dialog does not show, such as the id, is carried over from `base`. Without one the
// office id 0 is a placeholder, which save() replaces before adding. A key missing from `fields`
// clears its field just as an emptied text does.
AccidentInsurer accidentInsurerFromFields(const std::optional<AccidentInsurer>& base, const QVariantMap& fields) {
    AccidentInsurer out = base.value_or(AccidentInsurer{.officeId = 0, .deleted = false});
    out.name = fields.value(u"name"_qs).toString().trimmed();
    out.ik = cleaned(fields, u"ik"_qs);
    out.street = cleaned(fields, u"street"_qs);
    out.houseNumber = cleaned(fields, u"houseNumber"_qs);
    out.zip = cleaned(fields, u"zip"_qs);
    out.city = cleaned(fields, u"city"_qs);
    out.email = cleaned(fields, u"email"_qs);
    return out;
}

// The functions hold references to both services, which therefore must outlive the view model and
// its running coroutines. Permissions and toast stay unset here.
AccidentInsurersViewModel::Dependencies AccidentInsurersViewModel::entityDependencies(UniversalEntityService& entities,
                                                                                       OfficeService& office) {
    Dependencies d;
    d.insurers = entities.observe<AccidentInsurer>();
    d.getOfficeId = [&office] { return office.getOfficeId(); };
    d.add = [&entities](AccidentInsurer i) { return entities.add(std::move(i)); };
    d.update = [&entities](AccidentInsurer i, AccidentInsurer base) { return updateChecked(entities, std::move(i), std::move(base)); };
    d.remove = [&entities](qint64 id) { return entities.delete_<AccidentInsurer>(id); };
    d.seed = [&entities](Json params) { return entities.client().rpc(u"seed_accident_insurers"_qs, std::move(params)); };
    return d;
}

AccidentInsurersViewModel::Dependencies AccidentInsurersViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>() && registry.isRegistered<OfficeService>())
        d = entityDependencies(registry.get<UniversalEntityService>(), registry.get<OfficeService>());
    // Has to follow the assignment above, which replaces the whole struct and would wipe the
    // permissions.
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    return d;
}

AccidentInsurersViewModel::AccidentInsurersViewModel(QObject* parent)
    : AccidentInsurersViewModel(registryDependencies(), parent) {}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// from.
AccidentInsurersViewModel::AccidentInsurersViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<AccidentInsurersState>(AccidentInsurersState{}, deps.toast, parent), m_deps(std::move(deps)) {
    connect(&m_search, &TextController::textChanged, this, [this] { setQuery(m_search.text()); });
    listenToCatalogue(*this, m_deps.insurers, &AccidentInsurersState::insurers, m_deps.permissions,
                      u"Laden der Berufsgenossenschaften fehlgeschlagen."_qs);
}

void AccidentInsurersViewModel::dispose() {
    // Cut before the base class is disposed of, so that a late text change no longer reaches
    // setQuery().
    m_search.disconnect(this);
    StateViewModel<AccidentInsurersState>::dispose();
}

void AccidentInsurersViewModel::setQuery(const QString& query) {
    AccidentInsurersState next = state();
    next.query = query;
    setState(std::move(next));
}

// A query of blanks alone trims to nothing and lists all insurers. " Köln " becomes "köln" and
// finds the city "Köln". The order of the state is kept.
std::vector<AccidentInsurer> AccidentInsurersViewModel::filtered() const {
    const QString q = state().query.trimmed().toLower();
    if (q.isEmpty()) return state().insurers;
    std::vector<AccidentInsurer> out;
    for (const AccidentInsurer& i : state().insurers)
        if (i.name.toLower().contains(q) || orEmpty(i.ik).contains(q) || orEmpty(i.city).toLower().contains(q))
            out.push_back(i);
    return out;
}

// An insurer without id gets an invalid QVariant, which saveFields() reads as a new insurer. The
// keys under "fields" must match those read by accidentInsurerFromFields(), since the editor's
// texts return through it.
QVariantList AccidentInsurersViewModel::rows() const {
    QVariantList out;
    for (const AccidentInsurer& i : filtered())
        out << QVariantMap{
            {u"id"_qs, i.id ? QVariant(*i.id) : QVariant()},
            {u"name"_qs, i.name},
            {u"ik"_qs, orEmpty(i.ik)},
            {u"city"_qs, orEmpty(i.city)},
            {u"deleteMessage"_qs, u"Möchtest du \""_qs + i.name +
                                      u"\" wirklich aus der Liste entfernen? Rezepte behalten ihre Zuordnung nicht."_qs},
            {u"fields"_qs, QVariantMap{{u"name"_qs, i.name},
                                       {u"ik"_qs, orEmpty(i.ik)},
                                       {u"street"_qs, orEmpty(i.street)},
                                       {u"houseNumber"_qs, orEmpty(i.houseNumber)},
                                       {u"zip"_qs, orEmpty(i.zip)},
                                       {u"city"_qs, orEmpty(i.city)},
                                       {u"email"_qs, orEmpty(i.email)}}}};
    return out;
}

void AccidentInsurersViewModel::setSaving(bool on) {
    if (m_saving == on) return;
    m_saving = on;
    Q_EMIT savingChanged();
}

// An id that is no longer in the list, for instance because the insurer vanished while the dialog
// was open, answers false without calling save().
QmlAnswer* AccidentInsurersViewModel::saveFields(const QVariant& id, const QVariantMap& fields, const QVariantMap& loaded) {
    std::optional<AccidentInsurer> current;
    if (id.isValid() && !id.isNull()) {
        const qint64 wanted = id.toLongLong();
        for (const AccidentInsurer& i : state().insurers)
            if (i.id == wanted) current = i;
        // The lambda is a temporary, gone after this statement. It captures nothing, so its
        // coroutine does not depend on it.
        if (!current) return QmlAnswer::of([]() -> QCoro::Task<bool> { co_return false; }());
    }
    // The base is the insurer as the dialog showed it: only what was typed differs from it.
    std::optional<AccidentInsurer> base;
    // Both versions start from the same current insurer and pass through the same trimming. If the
    // dialog opened with "Köln", the stored city has since become "Bonn" and the city was not
    // touched, base and result both say "Köln": no difference, so "Bonn" is not overwritten.
    if (current) base = loaded.isEmpty() ? *current : accidentInsurerFromFields(current, loaded);
    return QmlAnswer::of(save(accidentInsurerFromFields(current, fields), base));
}

QCoro::Task<bool> AccidentInsurersViewModel::save(AccidentInsurer insurer, std::optional<AccidentInsurer> base) {
    // The saving flag is set before the first co_await, so a second call made while one is waiting
    // ends here.
    if (insurer.name.trimmed().isEmpty() || m_saving || !state().canEdit || !m_deps.add || !m_deps.update) co_return false;
    // The view model may be destroyed while a call is awaited. What is needed afterwards is
    // therefore taken into locals now, and `self` tells whether the object still exists.
    OwnerGuard<AccidentInsurersViewModel> self(this);
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    // Decided up front, because adding moves the insurer away and the choice of toast still
    // depends on it.
    const bool creating = !insurer.id.has_value();
    if (!creating && !base)
        for (const AccidentInsurer& i : state().insurers)
            if (i.id == insurer.id) base = i;
    // Copies, because m_deps goes away with the view model while the coroutine may still be
    // waiting.
    auto officeIdOf = m_deps.getOfficeId;
    auto add = m_deps.add;
    auto update = m_deps.update;
    setSaving(true);
    bool stored = false;
    bool gone = false;
    try {
        if (creating) {
            // The real office id is fetched for new insurers only; an update keeps the one it came
            // with.
            insurer.officeId = co_await officeIdOf();
            stored = (co_await add(std::move(insurer))).has_value();
        } else {
            const UpdateResult result = co_await update(insurer, base.value_or(insurer));
            stored = result == UpdateResult::Updated;
            // Kept apart from other failures, since a record deleted elsewhere gets its own
            // message.
            gone = result == UpdateResult::Gone;
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ Berufsgenossenschaft nicht gespeichert: "_qs + QString::fromUtf8(e.what()));
        stored = false;
    }
    // Reached after an exception too, so the flag does not stay set. The toasts below use locals
    // only and appear even if the view model is gone.
    if (self) self->setSaving(false);
    if (creating)
        stored ? toasts->logInfo(where, u"Berufsgenossenschaft wurde erstellt."_qs)
               : toasts->logError(where, u"Berufsgenossenschaft konnte nicht erstellt werden."_qs);
    else if (gone)
        tellDeletedElsewhere(*toasts, where, u"Die Berufsgenossenschaft"_qs);
    else
        stored ? toasts->logInfo(where, u"Berufsgenossenschaft wurde aktualisiert."_qs)
               : toasts->logError(where, u"Berufsgenossenschaft konnte nicht gespeichert werden."_qs);
    co_return stored;
}

// Without the right to edit, or without a remove function, it ends quietly with no toast.
QCoro::Task<void> AccidentInsurersViewModel::deleteInsurer(qint64 id) {
    if (!state().canEdit || !m_deps.remove) co_return;
    co_await removeCatalogueRecord(m_deps.remove, id, ToastRef(toast()), context(), u"Berufsgenossenschaft wurde gelöscht."_qs,
                                   u"Berufsgenossenschaft konnte nicht gelöscht werden."_qs);
}

QCoro::Task<void> AccidentInsurersViewModel::importCatalog() {
    if (!state().canEdit) co_return;
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    // Stays empty on failure, which keeps a failed import apart from one that added 0 insurers.
    std::optional<qint64> added;
    auto officeIdOf = m_deps.getOfficeId;
    auto seed = m_deps.seed;
    try {
        // Thrown inside the try, so missing functions end in the same error toast as a failed
        // call.
        if (!officeIdOf || !seed) throw std::runtime_error("no backend");
        const qint64 officeId = co_await officeIdOf();
        const Json answer = co_await seed(Json{{"p_office_id", officeId}});
        // Null counts as nothing added, and a number loses its fraction: 12.0 gives 12. Other
        // kinds of answer leave `added` empty and are reported as an error.
        if (answer.is_null())
            added = 0;
        else if (answer.is_number())
            added = qint64(std::trunc(answer.get<double>()));
    } catch (const std::exception& e) {
        debugLog(u"❌ seed_accident_insurers: "_qs + QString::fromUtf8(e.what()));
    }
    if (!added)
        toasts->logError(where, u"Katalog konnte nicht geladen werden."_qs);
    else if (*added == 0)
        toasts->logInfo(where, u"Der Katalog ist bereits vollständig."_qs);
    else
        toasts->logInfo(where, QString::number(*added) + u" Träger aus dem DGUV-Katalog ergänzt."_qs);
}

}  // namespace halvex
