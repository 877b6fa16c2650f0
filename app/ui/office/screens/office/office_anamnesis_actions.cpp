// The practice screen's anamnesis forms: the list's rows, opening the editor and soft deletion.
#include "ui/office/screens/office/office_view_model.h"

#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QPointer>

namespace halvex {

// The lambda keeps a reference to the service, which therefore has to live longer than the
// dependencies.
void OfficeViewModel::wireAnamnesisForms(Dependencies& d, UniversalEntityService& entities) {
    d.anamnesisForms = entities.observe<AnamnesisForm>();
    d.removeAnamnesisForm = [&entities](qint64 id) { return entities.delete_<AnamnesisForm>(id); };
}

// A form without an id gets an invalid QVariant, and one that is no type's default gets "-" as its
// label.
QVariantList OfficeViewModel::anamnesisFormRows() const {
    QVariantList out;
    for (const AnamnesisForm& f : anamnesisForms())
        out << QVariantMap{
            {u"id"_qs, f.id ? QVariant(*f.id) : QVariant()},
            {u"name"_qs, f.name},
            {u"fieldCount"_qs, int(f.fieldList().size())},
            {u"defaultLabel"_qs, f.defaultForType ? label(appointmentTypeFromValue(OptText(*f.defaultForType))) : u"-"_qs},
        };
    return out;
}

// Looks the form up in the current list, so an id no longer in it opens nothing.
void OfficeViewModel::openAnamnesisForm(qint64 id) {
    if (!m_deps.push) return;
    for (const AnamnesisForm& f : anamnesisForms()) {
        if (f.id != id) continue;
        m_deps.push(context(), routeTo(AnamnesisFormEditorRouteArgs{.form = f}));
        return;
    }
}

// Uses the same route as editing, but without a form.
void OfficeViewModel::createAnamnesisForm() {
    if (m_deps.push) m_deps.push(context(), routeTo(AnamnesisFormEditorRouteArgs{}));
}

QCoro::Task<void> OfficeViewModel::deleteAnamnesisForm(qint64 id) {
    if (!m_deps.removeAnamnesisForm) co_return;
    // Everything needed after the wait is copied into locals first. No member is touched once the
    // deletion has been awaited, and the QPointer turns null if the context is destroyed
    // meanwhile.
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    auto remove = m_deps.removeAnamnesisForm;
    bool ok = false;
    try {
        // A result of false and an exception end alike, in the error toast.
        ok = co_await remove(id);
    } catch (...) {
        ok = false;
    }
    ok ? toasts->logInfo(where, u"Anamnesebogen gelöscht."_qs)
       : toasts->logError(where, u"Anamnesebogen konnte nicht gelöscht werden."_qs);
}

}  // namespace halvex
