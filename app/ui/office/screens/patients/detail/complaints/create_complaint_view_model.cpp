/*
 * Holds the draft of a new complaint and stores it on request. Edits pass from the page to the
 * view model, which replaces the entry as a whole; the state change then makes the page rebuild
 * its value map. The description stays outside that state in a text controller and is read when
 * saving. Saving first obtains the office id, then creates the complaint and finally asks the page
 * to close, while a failure keeps the draft and frees the form for another try.
 */
#include "ui/office/screens/patients/detail/complaints/create_complaint_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"
#include "ui/office/screens/patients/detail/shared/body_widget.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

#include <cmath>
#include <stdexcept>

namespace halvex {

CreateComplaintViewModel::Dependencies CreateComplaintViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<ComplaintService>()) deps.complaints = &registry.get<ComplaintService>();
    if (registry.isReady<OfficeService>()) {
        OfficeService* office = &registry.get<OfficeService>();
        // The office id is wrapped in a function, so it is asked for when saving and not when the
        // form opens. If the office service is not ready the function stays empty, which save()
        // checks before calling it.
        deps.officeId = [office]() { return office->getOfficeId(); };
    }
    return deps;
}

CreateComplaintViewModel::CreateComplaintViewModel(qint64 patientId, Dependencies deps, QObject* parent)
    : StateViewModel<CreateComplaintState>(CreateComplaintState{}, deps.toast, parent),
      m_patientId(patientId),
      m_deps(std::move(deps)) {}

// Inside a destructor the virtual call resolves to this class's dispose(), so the alive flag also
// falls when the view model is deleted without having been disposed.
CreateComplaintViewModel::~CreateComplaintViewModel() { dispose(); }

// The flag is lowered before the base is torn down, so a save() that resumes later finds its guard
// false and leaves the state alone.
void CreateComplaintViewModel::dispose() {
    *m_alive = false;
    StateViewModel<CreateComplaintState>::dispose();
}

// Copies the state and swaps the entry alone, so an edit made during a running save does not reset
// isSaving.
void CreateComplaintViewModel::setEntry(ComplaintEntry entry) {
    CreateComplaintState next = state();
    next.entry = std::move(entry);
    setState(std::move(next));
}

void CreateComplaintViewModel::updateOperated(bool operated) { setEntry(state().entry.copyWith({.operated = operated})); }

void CreateComplaintViewModel::togglePainCharacter(const QString& character) {
    std::set<QString> set = state().entry.painCharacter;
    // erase() returns how many elements it removed: 0 means the character was not selected, so it
    // is added. Being a set, the entry holds no duplicates and lists its values in sorted order,
    // not in the order of selection.
    if (!set.erase(character)) set.insert(character);
    setEntry(state().entry.copyWith({.painCharacter = set}));
}

void CreateComplaintViewModel::updatePainLevel(double level) {
    // Rounds to the nearest whole level, with halves away from zero: 6.4 becomes 6 and 6.5 becomes
    // 7.
    setEntry(state().entry.copyWith({.painLevel = qint64(std::lround(level))}));
}

void CreateComplaintViewModel::updateDuration(std::optional<QString> duration) {
    // No duration is stored as an empty string, which replaces a duration chosen earlier.
    setEntry(state().entry.copyWith({.complaintDuration = duration.value_or(QString())}));
}

void CreateComplaintViewModel::clearBodyPoints() { setEntry(state().entry.copyWith({.bodyPoints = BodyPoints{}})); }

// A point without a value is appended like the others and marks a break in the drawing: A, B,
// none, C keeps B and C apart.
void CreateComplaintViewModel::addBodyPoint(std::optional<QPointF> point) {
    BodyPoints points = state().entry.bodyPoints;
    points.push_back(point);
    setEntry(state().entry.copyWith({.bodyPoints = std::move(points)}));
}

// Runs one save at a time and validates before isSaving is set, so a rejected form has nothing to
// undo. The text is trimmed first: a description of spaces counts as empty and is accepted only
// together with body points.
QCoro::Task<void> CreateComplaintViewModel::save() {
    if (state().isSaving) co_return;
    const QString text = description.text().trimmed();
    // Text and entry are copied before the first await, so edits made while waiting do not end up
    // in the stored complaint.
    const ComplaintEntry entry = state().entry;
    if (text.isEmpty() && entry.bodyPoints.empty()) {
        toast().logErrorUnreported(context(), u"Bitte Beschreibung oder Beschwerde angeben."_qs);
        co_return;
    }
    {
        CreateComplaintState next = state();
        next.isSaving = true;
        setState(std::move(next));
    }
    // Guard, toast handle and context are taken while the view model certainly exists; after an
    // await it may have been disposed.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::optional<Complaint> saved;
    bool failed = false;
    try {
        // Missing services are thrown as an exception, so they take the same path as a failed
        // call: log entry, error toast and an unlocked form.
        if (!m_deps.complaints || !m_deps.officeId) throw std::runtime_error("no complaint service");
        const qint64 officeId = co_await m_deps.officeId();
        // The next step reads m_deps and m_patientId, so the guard has to be checked between the
        // two awaits.
        if (!alive) co_return;
        QStringList characters;
        for (const QString& c : entry.painCharacter) characters << c;
        saved = co_await m_deps.complaints->create(entry.complaintDuration, text, officeId, characters, entry.painLevel,
                                                   m_patientId, complaintDrawingJson(entry.bodyPoints), entry.operated);
    } catch (const std::exception& e) {
        debugLog(u"❌ Beschwerde nicht gespeichert: "_qs + QString::fromUtf8(e.what()));
        failed = true;
    }
    // The error toast comes before the guard check, so a failed creation is reported even when the
    // form is gone by then. The success toast comes after it.
    if (failed || !saved) toasts->logError(where, u"Speichern fehlgeschlagen."_qs);
    if (!alive) co_return;
    if (failed || !saved) {
        CreateComplaintState next = state();
        next.isSaving = false;
        setState(std::move(next));
        co_return;
    }
    toasts->logInfo(where, u"Beschwerde gespeichert."_qs);
    // isSaving stays true after a success, so a second tap while the page is closing cannot create
    // the complaint twice. Without a context there is nothing to close.
    if (context()) Q_EMIT closeRequested();
}

// ---- CreateComplaintPage

CreateComplaintPage::CreateComplaintPage(QObject* parent) : QObject(parent) {}
CreateComplaintPage::~CreateComplaintPage() { dispose(); }

void CreateComplaintPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<CreateComplaintRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<CreateComplaintViewModel>(a->patientId, CreateComplaintViewModel::registryDependencies()));
}

// Two signals are needed: openedChanged makes QML read the description, breadcrumb and hero tag of
// the new view model again, while refresh() announces the entry and the saving flag.
void CreateComplaintPage::open(std::unique_ptr<CreateComplaintViewModel> vm) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &CreateComplaintPage::refresh);
    connect(m_vm.get(), &CreateComplaintViewModel::closeRequested, this, &CreateComplaintPage::closeRequested);
    if (m_context) m_vm->attachContext(m_context);
    Q_EMIT openedChanged();
    refresh();
}

QString CreateComplaintPage::breadcrumbId() const {
    return m_vm ? u"create_complaint_"_qs + QString::number(m_vm->patientId()) : QString();
}
QString CreateComplaintPage::heroTag() const {
    return m_vm ? u"create-complaint-"_qs + QString::number(m_vm->patientId()) : QString();
}

void CreateComplaintPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

// The view model is disposed but kept, so the description pointer handed to QML stays valid until
// another one is opened or the page is destroyed.
void CreateComplaintPage::dispose() {
    if (m_vm) m_vm->dispose();
}

// Also serves the saving property, which reads the live state and shares the changed signal. It
// therefore has to run for state changes that leave the entry as it was.
void CreateComplaintPage::refresh() {
    if (!m_vm) return;
    const ComplaintEntry& e = m_vm->state().entry;
    QStringList characters;
    for (const QString& c : e.painCharacter) characters << c;
    m_entry = {{u"points"_qs, bodyPointsToVariant(e.bodyPoints)},
               {u"hasPoints"_qs, !e.bodyPoints.empty()},
               {u"duration"_qs, e.complaintDuration},
               {u"painLevel"_qs, e.painLevel},
               {u"painCharacters"_qs, characters},
               {u"operated"_qs, e.operated}};
    Q_EMIT changed();
}

void CreateComplaintPage::addPoint(const QVariant& point) {
    if (!m_vm) return;
    // The single value is wrapped in a list to reuse the list conversion. front() relies on that
    // conversion returning an entry for a null value as well, since null stands for a break.
    const BodyPoints p = bodyPointsFromVariant({point});
    m_vm->addBodyPoint(p.front());
}

void CreateComplaintPage::clearPoints() {
    if (m_vm) m_vm->clearBodyPoints();
}

void CreateComplaintPage::setDuration(const QString& duration) {
    if (m_vm) m_vm->updateDuration(duration.isEmpty() ? std::nullopt : std::optional(duration));
}

void CreateComplaintPage::setPainLevel(double level) {
    if (m_vm) m_vm->updatePainLevel(level);
}

void CreateComplaintPage::togglePainCharacter(const QString& character) {
    if (m_vm) m_vm->togglePainCharacter(character);
}

void CreateComplaintPage::setOperated(bool operated) {
    if (m_vm) m_vm->updateOperated(operated);
}

void CreateComplaintPage::save() {
    if (m_vm) (void)m_vm->save();
}

}  // namespace halvex
