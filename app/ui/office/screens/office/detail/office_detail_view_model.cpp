/*
 * Drives the practice edit screen: it fills the form from one record, completes the address,
 * uploads pictures, and checks and writes the changed columns. The constructors and the two open
 * methods end in start(), which fills the form before it connects the listeners that react to
 * typing. The address service's answers come back as streams and reach the form through
 * selectLocality and selectStreet. Saving, uploading and the discard question are coroutines
 * during which the screen may be left, so they test a guard before they touch the view model
 * again. Focus and closing are only requested through signals.
 */
#include "ui/office/screens/office/detail/office_detail_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_pictures.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/universal/changed_columns.h"
#include "ui/office/screens/office/office_state.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>


namespace halvex {

using F = OfficeDetailField;

namespace {

// A tuple of references for operator==, valid only while the state it was made from lives. A new
// plain field of the state belongs in here to count in the comparison.
auto fieldsOf(const OfficeDetailState& s) {
    return std::tie(s.streetSuggestions, s.localitySuggestions, s.isSaving);
}

}  // namespace

QString OfficeDetailState::officeIdText() const {
    return office && office->id ? QString::number(*office->id) : u"edit"_qs;
}

QStringList OfficeDetailState::streetNames() const {
    QStringList out;
    for (const Street& s : streetSuggestions) out << s.name;
    return out;
}

// Entries such as "79098 Freiburg", in the same order as localitySuggestions: selectLocality(int)
// takes a position in that list, so nothing may be sorted or left out here.
QStringList OfficeDetailState::localityNames() const {
    QStringList out;
    for (const Locality& l : localitySuggestions) out << l.postalCode + u' ' + l.name;
    return out;
}

QVariantMap OfficeDetailState::bank() const { return OfficeState{}.withOffice(office).bank(); }

QVariantMap OfficeDetailState::emailDomain() const { return OfficeState{}.withOffice(office).emailDomain(); }

bool OfficeDetailState::privateOnly() const {
    return office && insuranceScopeFromValue(office->insuranceScope, office->gkvEnabled) == InsuranceScope::privateOnly;
}

// Records are equal when the id, both picture addresses and the form's texts match; other columns
// do not count. Comparing has_value() first means that b.office may be read once a.office is known
// to be set.
bool operator==(const OfficeDetailState& a, const OfficeDetailState& b) {
    const bool sameOffice = a.office.has_value() == b.office.has_value() &&
                            (!a.office || (a.office->id == b.office->id && a.office->imageUrl == b.office->imageUrl &&
                                           a.office->invoiceLogoUrl == b.office->invoiceLogoUrl &&
                                           officeDetailTexts(*a.office) == officeDetailTexts(*b.office)));
    return sameOffice && fieldsOf(a) == fieldsOf(b);
}

OfficeDetailViewModel::Dependencies OfficeDetailViewModel::writerDependencies(
    std::shared_ptr<OfficeSettingsWriter> writer) {
    Dependencies d;
    // The lambda shares ownership of the writer, which therefore lives as long as the
    // dependencies. Without a writer writeFields stays empty, and saveOffice ends in its error
    // message.
    if (writer)
        d.writeFields = [writer](qint64 id, Json fields) { return writer->updateOfficeFieldsAndMirror(id, std::move(fields)); };
    d.federalStateOf = &federalStateCodeForPostalCode;
    return d;
}

// A service that is not available leaves its entry empty, and the code that uses it tests for
// that: without the address service, for example, the form works but completes nothing.
OfficeDetailViewModel::Dependencies OfficeDetailViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d = writerDependencies(OfficeSettingsWriter::fromRegistry());
    if (registry.isRegistered<AddressService>()) d.address = &registry.get<AddressService>();
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    if (registry.isRegistered<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    d.pictures = OfficePictures::fromRegistry();
    return d;
}

OfficeDetailViewModel::OfficeDetailViewModel(QObject* parent) : OfficeDetailViewModel(registryDependencies(), parent) {}

OfficeDetailViewModel::OfficeDetailViewModel(std::optional<Office> office, std::optional<QString> focusField,
                                             Dependencies deps, QObject* parent)
    : OfficeDetailViewModel(std::move(deps), parent) {
    start(std::move(office), std::move(focusField));
}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps. The rights start as none and are replaced with each delivery of the permission
// stream.
OfficeDetailViewModel::OfficeDetailViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<OfficeDetailState>(OfficeDetailState{}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_rights(PermissionService::noRights()) {
    connect(&m_form, &OfficeDetailForm::textsChanged, this, &OfficeDetailViewModel::formChanged);
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        m_rights = rights;
        Q_EMIT canEditChanged();
    });
}

// Without arguments for this entry the screen still starts, with an empty form and no record; a
// save is then refused.
void OfficeDetailViewModel::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<OfficeDetailRouteArgs>(router, entryId);
    start(a ? a->office : std::nullopt, a ? a->focusField : std::nullopt);
}

void OfficeDetailViewModel::openWithOffice(const QVariantMap& row, const QString& focusField) {
    // Office::fromJson takes the Json type, so the QML map travels there as JSON text. An empty
    // map means no record, not a record with empty fields.
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
    start(row.isEmpty() ? std::nullopt : std::optional<Office>(Office::fromJson(Json::parse(text.toStdString()))),
          focusField.isEmpty() ? std::nullopt : std::optional<QString>(focusField));
}

void OfficeDetailViewModel::start(std::optional<Office> office, std::optional<QString> focusField) {
    // Only the first call counts. A later one would overwrite what the user has typed and connect
    // the listeners twice.
    if (m_started) return;
    m_started = true;
    m_focusField = std::move(focusField);
    // Form and baseline are read from the record before it is moved into the state below.
    if (office) {
        m_form.setFrom(*office);
        m_loadedTexts = officeDetailTexts(*office);
    }
    OfficeDetailState next = state();
    next.office = std::move(office);
    setState(std::move(next));
    listenForAddressSuggestions();
    // Only now: the texts just set are the record's and count as no typing.
    connect(&m_form.field(F::zip), &TextController::textChanged, this, [this] {
        // While selectLocality writes the postal code itself, the change is neither typing nor a
        // new question. Asking again could bring back the choices it has just cleared.
        if (m_settingLocality || !m_deps.address) return;
        m_zipTyped = true;
        m_deps.address->setPostalCodeInput(m_form.field(F::zip).text());
    });
    connect(&m_form.field(F::street), &TextController::textChanged, this, [this] {
        if (m_deps.address) m_deps.address->setStreetQueryInput(m_form.field(F::street).text());
    });
    // The stored postal code's locality, so that streets complete before the code is touched.
    if (m_deps.address) m_deps.address->setPostalCodeInput(m_form.field(F::zip).text());
    Q_EMIT focusRequested(initialFocusField());
}

void OfficeDetailViewModel::listenForAddressSuggestions() {
    if (!m_deps.address) return;
    listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) { onLocalities(list); });
    // Streets are offered by name alone, so a name that occurs several times is shown once.
    listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
        OfficeDetailState next = state();
        next.streetSuggestions = streetsOnceByName(list);
        setState(std::move(next));
    });
}

void OfficeDetailViewModel::onLocalities(const QList<Locality>& list) {
    // The service replays what other screens asked: only an answer for this screen's postal code counts.
    const QString zip = m_form.field(F::zip).text().trimmed();
    // The emptiness test must come first, as front() needs an element. The code of the first entry
    // stands for the whole list: an answer for 79100 is dropped while the field holds 79098.
    if (list.isEmpty() || list.front().postalCode != zip) return;
    if (!m_zipTyped) {
        // The stored address: its locality serves the street completion, the fields stay as stored.
        const QString city = m_form.field(F::city).text().trimmed();
        // Only an exact match with the stored city is handed to the service; with no match nothing
        // is selected.
        for (const Locality& l : list)
            if (l.name == city) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(l));
        return;
    }
    // A single locality leaves nothing to choose and is taken at once, which fills in the city.
    // Several wait in the state until the user picks one.
    if (list.size() == 1) {
        selectLocality(list.front());
        return;
    }
    OfficeDetailState next = state();
    next.localitySuggestions = std::vector<Locality>(list.begin(), list.end());
    setState(std::move(next));
}

void OfficeDetailViewModel::selectLocality(int index) {
    const auto& list = state().localitySuggestions;
    // An index outside the list, such as -1, is ignored. The copy is needed because the called
    // overload clears the list that holds the element and reads the locality afterwards.
    if (index >= 0 && index < static_cast<int>(list.size())) selectLocality(Locality(list[index]));
}

void OfficeDetailViewModel::selectLocality(const Locality& locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    OfficeDetailState next = state();
    next.localitySuggestions.clear();
    setState(std::move(next));
    // The flag covers just the postal code, whose listener is the one that tests it. It must be
    // reset straight after setText, or later typing would be ignored.
    m_settingLocality = true;
    m_form.field(F::zip).setText(locality.postalCode);
    m_settingLocality = false;
    m_form.field(F::city).setText(locality.name);
    Q_EMIT focusRequested(u"street"_qs);
}

// Passes a copy for the same reason as selectLocality(int): selectStreet empties the suggestions
// before it uses the name.
void OfficeDetailViewModel::selectStreetName(const QString& name) {
    for (const Street& s : state().streetSuggestions)
        if (s.name == name) return selectStreet(Street(s));
}

void OfficeDetailViewModel::selectStreet(const Street& street) {
    OfficeDetailState next = state();
    next.streetSuggestions.clear();
    setState(std::move(next));
    m_form.field(F::street).setText(street.name);
    Q_EMIT focusRequested(u"houseNumber"_qs);
}

void OfficeDetailViewModel::pickPicture(bool invoiceLogo) {
    (void)pickAndUpload(invoiceLogo ? OfficePicture::invoiceLogo : OfficePicture::image);
}

QCoro::Task<void> OfficeDetailViewModel::pickAndUpload(OfficePicture picture) {
    const auto& record = state().office;
    if (!record || !record->id || !canEdit()) co_return;
    // What is needed after the wait is taken out of the view model first, because the view model
    // may be gone by then. The shared pointer keeps the picture service alive meanwhile, and a
    // failure is reported even when the screen has been left.
    OwnerGuard<OfficeDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    auto pictures = m_deps.pictures;
    bool uploaded = false;
    if (pictures) uploaded = co_await pictures->pickAndUpload(picture, *record->id);
    if (!uploaded) {
        toasts->logError(where, officePictureToast(picture, false));
        co_return;
    }
    if (!self || isDisposed()) co_return;
    // The cached record; it may still be the one before the upload until the practice's channel
    // delivers the changed row.
    try {
        // The stream is copied into a local, so it does not depend on the view model during the
        // wait. An error while reading is only logged: the picture is already stored, so the
        // success message still follows.
        if (const auto office = m_deps.office) {
            const auto current = co_await office->first(FirstError::Throw);
            if (!self || isDisposed()) co_return;
            if (current && *current) {
                // The state is fetched after the wait, so suggestions that arrived meanwhile are
                // kept and only the record is replaced.
                OfficeDetailState next = state();
                next.office = **current;
                setState(std::move(next));
            }
        }
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Praxis nicht neu gelesen: "_qs + QString::fromUtf8(e.what()));
    }
    if (self && !isDisposed()) toasts->logInfo(where, officePictureToast(picture, true));
}

// Compares with the record in the state, and without a record nothing counts as unsaved. Closing
// then needs no question.
bool OfficeDetailViewModel::hasUnsavedChanges() const {
    return state().office && officeDetailsDiffer(*state().office, m_form.texts());
}

QCoro::Task<bool> OfficeDetailViewModel::saveOffice() {
    // Nothing suspends between this test and saving(true) below, so a second call either comes
    // before the first or finds isSaving set.
    if (state().isSaving || !canEdit()) co_return false;
    const OfficeDetailTexts texts = m_form.texts();
    // Every refused field shows its message under itself at once and the first takes the focus; only the
    // missing record is a toast.
    if (const std::vector<OfficeDetailRefusal> refusals = officeDetailsRefusalsOf(texts, state().office);
        !refusals.empty()) {
        for (const OfficeDetailRefusal& refusal : refusals)
            if (refusal.field) m_form.showError(*refusal.field, refusal.message);
        // A refusal without a field stands for the missing record, which no input could show.
        if (refusals.front().field)
            Q_EMIT focusRequested(OfficeDetailForm::keyOf(*refusals.front().field));
        else
            toast().logError(context(), refusals.front().message);
        co_return false;
    }
    // No refusal means that a record is there, so it may be dereferenced. Its id can still be
    // missing, which is tested inside the try block.
    const auto id = state().office->id;
    // Only the columns whose text differs from what the form opened with: what another desk changed in
    // the others since stays.
    Json update = officeDetailUpdate(texts, m_deps.federalStateOf);
    // Both sides go through the same conversion, so an added space is no difference. The state is
    // derived on both sides as well: when a new postal code leads to another state, that column is
    // written along with it.
    if (m_loadedTexts) update = changedColumnsOf(std::move(update), officeDetailUpdate(*m_loadedTexts, m_deps.federalStateOf));
    OwnerGuard<OfficeDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    auto saving = [this](bool on) {
        OfficeDetailState next = state();
        next.isSaving = on;
        setState(std::move(next));
    };
    saving(true);
    bool stored = false;
    try {
        // A missing id or writer is thrown so that it takes the same way as a failed request: log,
        // error message, isSaving reset, false.
        if (!id || !m_deps.writeFields) throw std::runtime_error("no practice row to write");
        // With no changed column no request is sent, yet the save counts as stored, and the page
        // closes as after a real one.
        if (!update.empty()) co_await m_deps.writeFields(*id, update);
        stored = true;
    } catch (const std::exception& e) {
        debugLog(u"❌ saveOffice failed: "_qs + QString::fromUtf8(e.what()));
    }
    if (stored)
        toasts->logInfo(where, u"Praxis erfolgreich gespeichert."_qs);
    else
        toasts->logError(where, u"Fehler beim Speichern der Praxis."_qs);
    // The message above uses locals only and appears in any case. From here on the view model is
    // needed, so a screen that was left merely gets its result returned.
    if (!self || isDisposed()) co_return stored;
    saving(false);
    // The baseline becomes the texts read before the request, not the form's present ones. What
    // was typed while the save ran still differs and goes out with the next save.
    if (stored) m_loadedTexts = texts;
    co_return stored;
}

void OfficeDetailViewModel::handleSave() { (void)saveAndClose(); }

QCoro::Task<void> OfficeDetailViewModel::saveAndClose() {
    OwnerGuard<OfficeDetailViewModel> self(this);
    const bool stored = co_await saveOffice();
    // A refused or failed save keeps the page open with its texts. The guard is tested before
    // isDisposed(), which needs a living object.
    if (stored && self && !isDisposed()) Q_EMIT closeRequested();
}

void OfficeDetailViewModel::handleCancel() {
    if (hasUnsavedChanges())
        (void)askAndClose();
    else
        Q_EMIT closeRequested();
}

bool OfficeDetailViewModel::handleEscape() {
    // Unlike handleCancel, this does not close an unchanged page itself: false leaves the key to
    // the caller.
    if (!hasUnsavedChanges()) return false;
    (void)askAndClose();
    return true;
}

QCoro::Task<void> OfficeDetailViewModel::askAndClose() {
    OwnerGuard<OfficeDetailViewModel> self(this);
    // The answer is optional: only an explicit true closes the page, while false and no answer
    // both keep it open. The standard dialog gets an empty callback, as the closing is requested
    // here.
    const auto answer =
        m_deps.discardDialog ? co_await m_deps.discardDialog() : co_await showDiscardChangesDialog([] {});
    if (answer == true && self && !isDisposed()) Q_EMIT closeRequested();
}

}  // namespace halvex
