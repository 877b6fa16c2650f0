/*
 * Holds one appointment's view model for QML and routes the page's named actions to it, to the
 * dialog flows or to the navigator. A new view model enters through open(), whose connections turn
 * its changes into batched refreshes of the plain values. The prescription content is a nested
 * page built on demand and shared through a user count, so its open and close calls must come in
 * pairs. The shared m_alive flag tells flows that are still waiting that the page has ended, and
 * dispose() ends the work while leaving the objects in place.
 */
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "core/owner_guard.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page_support.h"
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QQmlEngine>

namespace halvex {

using namespace appointment_detail_page;

namespace {

// An absent action becomes an invalid QVariant, undefined in QML, so the four positions in the
// list from actions() never shift.
QVariant actionValue(const std::optional<AppointmentDetailAction>& a) {
    if (!a) return {};
    return QVariantMap{{u"action"_qs, a->action}, {u"label"_qs, a->label}, {u"icon"_qs, a->icon},
                       {u"enabled"_qs, a->enabled}, {u"hint"_qs, a->hint}};
}

// What a navigator or the route hands the switcher: the appointment and its id.
QVariantMap switchTarget(const AppointmentWithDetails& a) {
    // The id may be missing on an appointment; QML then gets undefined instead of a made-up
    // number.
    return {{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()}, {u"appointment"_qs, QVariant::fromValue(a)}};
}

// A member of the page handed to QML: the engine must never delete it.
QObject* keptByThePage(QObject* o) {
    // Null passes through untouched; it is the normal answer while no prescription page exists.
    if (o) QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

}  // namespace

// ---- The page

AppointmentDetailPage::AppointmentDetailPage(QObject* parent) : QObject(parent) {}

// The flag goes false before the view model is disposed, so a flow that resumes during or after
// the teardown finds its guard dead and does not touch the page.
AppointmentDetailPage::~AppointmentDetailPage() {
    *m_alive = false;
    if (m_vm) m_vm->dispose();
}

QVariant AppointmentDetailPage::routeAppointment(QObject* router, int entryId) const {
    const auto a = routeArgsOf<AppointmentDetailRouteArgs>(router, entryId);
    return a ? QVariant(switchTarget(a->appointment)) : QVariant();
}

void AppointmentDetailPage::openAppointment(const QVariant& appointment) {
    // A value of another type, undefined included, is ignored, and the view model opened before
    // stays in place.
    if (!appointment.canConvert<AppointmentWithDetails>()) return;
    open(std::make_unique<AppointmentDetailViewModel>(appointment.value<AppointmentWithDetails>(),
                                                      AppointmentDetailViewModel::registryDependencies()));
}

void AppointmentDetailPage::open(std::unique_ptr<AppointmentDetailViewModel> vm) {
    // The former view model is disposed while it still exists; the assignment below then deletes
    // it, and Qt drops its connections to this page with it.
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    // The nested page shows the former appointment's prescription. Its id is cleared too, so that
    // rebuildPrescriptionPage() does not take the old page for a current one.
    m_prescriptionPage.reset();
    m_prescriptionPageFor.reset();
    // Three sources share this request: the state, the view model's other fields and the report
    // text. It goes through the batched call, so a burst of changes costs one refresh.
    const auto rebuild = [this] { m_refresh.request(m_vm.get()); };
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, rebuild);
    connect(m_vm.get(), &AppointmentDetailViewModel::changed, this, rebuild);
    connect(&m_vm->reportController, &TextController::textChanged, this, rebuild);
    // The context may come before or after the view model: this line covers the first order,
    // attach() the second.
    if (m_context) m_vm->attachContext(m_context);
    // Runs directly and not through the batch, so the values belong to the new appointment before
    // QML hears openedChanged.
    refresh();
    Q_EMIT openedChanged();
    Q_EMIT prescriptionPageChanged();
}

QObject* AppointmentDetailPage::prescriptionPage() const { return keptByThePage(m_prescriptionPage.get()); }

void AppointmentDetailPage::attach(QObject* context) {
    // Kept in a QPointer, which turns null when the QML object is destroyed; the actions that
    // navigate test it for that reason.
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
    if (m_prescriptionPage) m_prescriptionPage->attach(context);
}

void AppointmentDetailPage::setActiveTab(int index) {
    if (m_vm) m_vm->setActiveTab(index);
}

// The prescription tab's own page, made when the tab first has its prescription and patient.
void AppointmentDetailPage::rebuildPrescriptionPage() {
    // Without a tab using it no page is built, however often the prescription changes.
    if (m_prescriptionUsers < 1 || !m_vm) return;
    const AppointmentDetailState& s = m_vm->state();
    if (!hasRealPrescription(s)) return;
    const auto id = s.prescription()->prescription.id;
    // The same prescription keeps its page, so what the user has open there survives. Only another
    // id leads to a new page.
    if (m_prescriptionPage && m_prescriptionPageFor == id) return;
    auto page = std::make_unique<PrescriptionDetailPage>();
    page->setMarkedAppointmentId(s.appointment().appointment.id);
    // Patient and prescription are dereferenced without a further test, so the
    // hasRealPrescription() check has to stay ahead of this.
    auto vm = std::make_unique<PrescriptionDetailViewModel>(*s.patientWithDetails(), *s.prescription(),
                                                            prescriptionViewModelDependencies
                                                                ? prescriptionViewModelDependencies()
                                                                : PrescriptionDetailViewModel::registryDependencies());
    // The hook must run before open(), while nothing is drawn from the view model yet.
    if (prescriptionViewModelPrepared) prescriptionViewModelPrepared(*vm);
    page->open(std::move(vm));
    // The nested page marks this appointment in its list. Opening the marked row needs no new
    // page, only the first tab, and its report goes through the same action as the bar's report
    // button.
    connect(page.get(), &PrescriptionDetailPage::markedAppointmentOpened, this,
            &AppointmentDetailPage::overviewRequested);
    connect(page.get(), &PrescriptionDetailPage::markedReportOpened, this, [this] { trigger(u"report"_qs); });
    if (m_context) page->attach(m_context);
    // The old page is disposed only once its successor is complete; the assignment then deletes
    // it, and the signal at the end lets bindings pick up the new one.
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    m_prescriptionPage = std::move(page);
    m_prescriptionPageFor = id;
    Q_EMIT prescriptionPageChanged();
}

void AppointmentDetailPage::openPrescriptionTab() {
    // Counts the tabs that use the page. With prescription and reports both open the count is 2;
    // closing one leaves 1 and the page stays, closing the other gives 0 and the page goes.
    ++m_prescriptionUsers;
    rebuildPrescriptionPage();
}

void AppointmentDetailPage::closePrescriptionTab() {
    // The first test also keeps the count from falling below zero when a close comes without an
    // open.
    if (m_prescriptionUsers < 1 || --m_prescriptionUsers > 0) return;
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    // Bindings may still read it while the tab goes away.
    if (m_prescriptionPage) m_prescriptionPage.release()->deleteLater();
    // With the id forgotten, the next openPrescriptionTab() builds a fresh page. The pointer was
    // released above, so prescriptionPage() already answers null when the signal arrives.
    m_prescriptionPageFor.reset();
    Q_EMIT prescriptionPageChanged();
}

QVariantList AppointmentDetailPage::actions(const QString& tabKind, bool compact) const {
    if (!m_vm) return {};
    // A kind that matches no tab name keeps this value, so an unknown tab gets the overview's bar.
    AppointmentDetailTab tab = AppointmentDetailTab::overview;
    for (const auto t : {AppointmentDetailTab::overview, AppointmentDetailTab::prescription, AppointmentDetailTab::reports,
                         AppointmentDetailTab::complaints, AppointmentDetailTab::heilpraktiker, AppointmentDetailTab::media})
        if (appointmentDetailTabName(t) == tabKind) tab = t;
    const auto bar = appointmentDetailBar(*m_vm, tab, compact);
    return {actionValue(bar.primary), actionValue(bar.second), actionValue(bar.third), actionValue(bar.fourth)};
}

QVariant AppointmentDetailPage::neighbour(const QString& which) const {
    if (!m_vm) return {};
    // Stays empty for an unknown name as well as for a missing neighbour; QML gets undefined in
    // both cases.
    std::optional<AppointmentWithDetails> a;
    if (which == u"dayPrevious") a = m_vm->previousTherapistDayAppointment();
    if (which == u"dayNext") a = m_vm->nextTherapistDayAppointment();
    if (which == u"prescriptionPrevious") a = m_vm->previousPrescriptionAppointment();
    if (which == u"prescriptionNext") a = m_vm->nextPrescriptionAppointment();
    return a ? QVariant(switchTarget(*a)) : QVariant();
}

void AppointmentDetailPage::trigger(const QString& action) {
    // A disposed view model still exists and can be read, but it must not start new work, so both
    // states are tested.
    if (!m_vm || m_vm->isDisposed()) return;
    AppointmentDetailViewModel& vm = *m_vm;
    const AppointmentDetailState& s = vm.state();
    const AppointmentWithDetails& opened = s.appointment();
    // The order of this chain matters. The names up to "video" run without a navigation context or
    // leave that test to their flow; the names after the context check are reached only with one.
    // The discarded tasks keep running, as a QCoro task starts at once and does not need its
    // handle.
    if (action == u"changeStatus") (void)changeStatusFlow();
    else if (action == u"markCompleted") (void)vm.changeState(AppointmentStatus::completed);
    else if (action == u"type") (void)typeFlow();
    else if (action == u"room") (void)roomFlow();
    else if (action == u"treatments") (void)treatmentsFlow();
    else if (action == u"note") (void)noteFlow();
    else if (action == u"report") (void)reportFlow();
    else if (action == u"cancelFuture") (void)cancelFutureFlow();
    else if (action == u"delete") (void)deleteFlow();
    else if (action == u"detach") (void)detachFlow();
    else if (action == u"questionnaire") (void)questionnaireFlow();
    else if (action == u"print") (void)vm.printPrescriptionAppointments();
    else if (action == u"upload") (void)vm.uploadPatientImageFromGallery();
    else if (action == u"qrCode") (void)vm.showFormQrCode(m_context);
    else if (action == u"serviceBlock") (void)openHeilpraktikerBlockPicker();
    else if (action == u"serviceItem") (void)openHeilpraktikerCatalog();
    else if (action == u"confirmRequest") (void)vm.confirmRequest();
    else if (action == u"declineRequest") (void)vm.declineRequest();
    else if (action == u"photo") Q_EMIT captureRequested(false);
    else if (action == u"video") Q_EMIT captureRequested(true);
    else if (!m_context) return;
    else if (action == u"openPrescription") {
        // Both parts are needed to fill the route; while either is still loading the tap does
        // nothing.
        if (s.patientWithDetails() && s.prescription())
            navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *s.patientWithDetails(),
                                                                     .prescriptionWithDetails = *s.prescription()}));
    } else if (action == u"complaints") {
        if (!vm.patientId()) return;
        // One complaint that is not completed is enough for the list. With three complaints of
        // which two are completed the list opens; with none, or all completed, the form for a new
        // one does.
        bool open = false;
        for (const Complaint& c : s.complaints()) open = open || !c.isCompleted;
        if (open)
            (void)pushRoute(m_context, routeTo(ComplaintsRouteArgs{.patientId = *vm.patientId()}));
        else
            (void)pushRoute(m_context, routeTo(CreateComplaintRouteArgs{.patientId = *vm.patientId()}));
    } else if (action == u"noShowInvoice") {
        // Three conditions keep a second invoice from being started: the appointment has an id, no
        // no-show invoice is known, and the no-show does not count as billed.
        if (opened.appointment.id && !vm.noShowInvoice && !vm.noShowAlreadyBilled())
            (void)pushRoute(m_context, routeTo(InvoiceEditorRouteArgs{.noShowAppointmentId = opened.appointment.id}));
    } else if (action == u"openPatient" || action == u"openPatientPhone") {
        // Both actions open the same patient page; only the phone variant sets the focus on the
        // number.
        if (s.patientWithDetails())
            (void)pushRoute(m_context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *s.patientWithDetails(),
                                                                      .focusPhone = action == u"openPatientPhone"}));
    } else if (action == u"openTherapist") {
        if (opened.therapist.id) (void)showTherapistDetailById(m_context, *opened.therapist.id, 0);
    } else if (action == u"openNextAppointment") {
        if (vm.nextAppointment) (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = *vm.nextAppointment}));
    } else if (action == u"openHeldMail") {
        openHeldAppointmentMail(m_context, opened);
    } else if (action == u"scanPrescription") {
        (void)pushRoute(m_context, RouteValue{.name = u"AiScannerRoute"_qs});
    } else if (action == u"moveHint") {
        (void)showDialogAlert({.title = u"Termin verschieben"_qs,
                               .message = u"Datum und Uhrzeit änderst du im Kalender: Ziehe den Termin dort einfach per "
                                          u"Drag & Drop auf die neue Zeit."_qs,
                               .confirmLabel = u"Alles klar"_qs,
                               .cancelLabel = QString()});
    }
}

void AppointmentDetailPage::openImage(int index) {
    if (!m_vm || !m_vm->patientId() || !m_context) return;
    // The route gets its own vector, so the viewer does not depend on this page's state while it
    // is open.
    const auto images = m_vm->state().patientImages();
    (void)pushRoute(m_context, routeTo(PatientImageViewerRouteArgs{
                                   .patientId = *m_vm->patientId(),
                                   .initialIndex = index,
                                   .initialImages = std::vector<PatientImage>(images.begin(), images.end())}));
}

QmlAnswer* AppointmentDetailPage::saveAnamnese(const QString& answers) {
    // The lambda captures nothing on purpose: parameters are moved into the coroutine's frame,
    // while captures would live in the temporary lambda and be gone after the first suspension.
    return QmlAnswer::of([](OwnerGuard<AppointmentDetailPage> self, QString text) -> QCoro::Task<QVariant> {
        if (!self || !self->m_vm) co_return false;
        // With exceptions switched off, text that is not JSON gives a discarded value, and the
        // answer is false instead of a throw.
        Json data = Json::parse(text.toStdString(), nullptr, false);
        if (data.is_discarded()) co_return false;
        co_return co_await self->m_vm->saveAnamneseData(std::move(data));
    }(this, answers));
}

void AppointmentDetailPage::openOtherAppointment(qint64 appointmentId) {
    if (!m_vm || !m_context) return;
    const AppointmentDetailState& s = m_vm->state();
    // For a deleted patient no other appointment opens.
    if (s.appointment().patient.deleted) return;
    // The row of the appointment already open leads back to the first tab instead of pushing the
    // same page again.
    if (s.appointment().appointment.id == appointmentId) {
        Q_EMIT overviewRequested();
        return;
    }
    if (!s.prescription()) return;
    for (const Appointment& a : s.prescription()->appointments) {
        if (a.id != appointmentId) continue;
        const AppointmentWithDetails& opened = s.appointment();
        // The prescription's list holds bare appointments, so the details the route needs are
        // taken over from the opened one.
        AppointmentWithDetails target;
        target.appointment = a;
        target.patient = opened.patient;
        target.therapist = opened.therapist;
        target.treatments = opened.treatments;
        target.patientHasUnsignedDocuments = opened.patientHasUnsignedDocuments;
        (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = target}));
        // The first match ends the search; an id that is not in the list does nothing.
        return;
    }
}

void AppointmentDetailPage::setHomeVisit(bool value) {
    if (m_vm) (void)m_vm->updateHomeVisit(value);
}

void AppointmentDetailPage::uploadCapturedImage(const QByteArray& bytes) {
    // An empty capture is dropped before it becomes an upload.
    if (m_vm && !bytes.isEmpty()) (void)m_vm->uploadPatientImageFromBytes(bytes);
}

void AppointmentDetailPage::dispose() {
    *m_alive = false;
    // Both objects are disposed but not deleted, so bindings can still read them until the page
    // itself goes. trigger() then returns early, because the view model reports itself disposed.
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    if (m_vm) m_vm->dispose();
}

}  // namespace halvex
