// The editor's load: the four ways to a draft, each reading in a fixed order and replacing the state
// read afresh, so that what arrived meanwhile (the patient's updates) stays.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/debug_log.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_reads.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace halvex {

namespace {

using namespace invoice_editor;

// Appointments with the same start keep the order in which they were read. The order has effects
// further on: the first appointment supplies the patient of an invoice without prescription, and
// Heilpraktiker lines appear in the order their groups first occur.
void sortByStart(std::vector<AppointmentWithDetails>& list) {
    std::stable_sort(list.begin(), list.end(), [](const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
        return a.appointment.start < b.appointment.start;
    });
}

// Works on its own copy, so callers can hand over the result of a read directly. Names compare by
// code unit, so "B" comes before "b", and equal names keep the order they were read in.
std::vector<Treatment> liveTreatmentsByName(std::vector<Treatment> all) {
    std::erase_if(all, [](const Treatment& t) { return t.deleted; });
    std::stable_sort(all.begin(), all.end(), [](const Treatment& a, const Treatment& b) { return a.name < b.name; });
    return all;
}

// A missing practice record becomes a null pointer, which the fee rules accept as "no fee". The
// record is const because the state and the local reads share it.
std::shared_ptr<const Office> shared(std::optional<Office> office) {
    return office ? std::make_shared<const Office>(std::move(*office)) : nullptr;
}

// The reads of every way that finds something to invoice: all current invoices and treatments and the
// practice record, in this order.
struct CommonReads {
    // Taken as read, with deleted invoices and those of other prescriptions among them; the
    // findExisting functions do the filtering.
    std::vector<Invoice> invoices;
    std::vector<Treatment> treatments;
    std::shared_ptr<const Office> office;
};

// Works on the service pointers alone and not on the view model, so it holds no guard; the caller
// has to check its own guard once this returns. Both services must outlive the three reads. If one
// read throws, the error passes through to load().
QCoro::Task<CommonReads> readInvoicesTreatmentsOffice(UniversalEntityService* entities, OfficeService* office) {
    CommonReads r;
    r.invoices = co_await entities->getAll<Invoice>();
    r.treatments = liveTreatmentsByName(co_await entities->getAll<Treatment>());
    r.office = shared(co_await office->getOffice());
    co_return r;
}

}  // namespace

// Shows the loading state, reads the service blocks, then runs one of the four ways. Those return
// false only when the view model was destroyed while they waited; a record that was not found is
// reported there and returns true, because the load is then complete. Exceptions from any of them
// end up in the one handler here.
QCoro::Task<void> InvoiceEditorViewModel::load() {
    // The view model can be destroyed during any co_await, so the guard is checked before members
    // are used again. The toast handle and the context are taken now because the error message may
    // have to be shown after the view model is gone.
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    setState(state().copyWith({.isLoading = true}));
    std::optional<QString> failure;
    try {
        // A missing service is thrown so that it ends like a failed read, with a toast and the
        // loading state cleared. The backend is not checked here because the catalogue can be
        // loaded without it.
        if (!m_deps.entities || !m_deps.children || !m_deps.office || !m_deps.appointments || !m_deps.prescriptions)
            throw std::logic_error("invoice editor services missing");
        std::vector<HeilpraktikerServiceBlock> blocks = co_await m_deps.entities->getAll<HeilpraktikerServiceBlock>();
        if (!self) co_return;
        std::erase_if(blocks, [](const HeilpraktikerServiceBlock& b) { return b.deleted; });
        // The blocks enter the state before the draft is read, and the ways below do not set them
        // again. They therefore remain available when a later read fails.
        setState(state().copyWith({.serviceBlocks = std::move(blocks)}));

        bool alive = true;
        // The order of the checks is the precedence: an appointment id for a no-show wins even
        // when a prescription id is set, and a manual patient counts only without a prescription.
        // The branches also guarantee that the optional each way dereferences has a value.
        if (m_noShowAppointmentId)
            alive = co_await loadNoShowInvoice();
        else if (!m_prescriptionId && m_manualPatientId)
            alive = co_await loadManualInvoice();
        else if (!m_prescriptionId)
            alive = co_await loadWithoutPrescription();
        else
            alive = co_await loadPrescriptionInvoice();
        // A destroyed view model must neither touch its state nor emit, so this leaves without
        // loadFinished.
        if (!alive || !self) co_return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        // Log and toast come before the guard check and use locals only, so a failure is still
        // reported when the editor was closed during the read.
        debugLog(u"❌ InvoiceEditorViewModel load failed: "_qs + *failure);
        toasts->logError(where, u"Rechnungserstellung konnte nicht geladen werden."_qs);
    }
    if (!self) co_return;
    // After a success the chosen way has already cleared isLoading together with its data, so this
    // is needed only after an exception.
    if (failure) setState(state().copyWith({.isLoading = false}));
    // Emitted after a failure as well, so listeners learn that loading has ended, not that a draft
    // exists.
    Q_EMIT loadFinished();
}

// Clears the loading state and leaves everything else as it was. It writes the state, so callers
// must check their guard first.
void InvoiceEditorViewModel::endFailedLoad() { setState(state().copyWith({.isLoading = false})); }

// Must follow the setState of the load and get the same items, so that the saved mark matches the
// lines in the state. The patient id is none when a prescription has no patient or the patient was
// not found.
void InvoiceEditorViewModel::finishLoad(const std::vector<InvoiceLineDraft>& items, std::optional<qint64> patientId) {
    markItemsSaved(items);
    listenForPatient(patientId);
}

// Gathers everything in locals and writes the state once at the end, so an error halfway leaves no
// half-filled draft. The guard is checked after the reads and before the next use of a member.
QCoro::Task<bool> InvoiceEditorViewModel::loadPrescriptionInvoice() {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *m_prescriptionId;
    std::optional<PrescriptionWithDetails> prescription =
        co_await firstRow(m_deps.prescriptions->observePrescriptionWithDetailsById(id));
    // A deleted prescription is treated like a missing one. The toast uses locals only and may be
    // shown without the view model; endFailedLoad may not, hence the check in between.
    if (!prescription || prescription->prescription.deleted) {
        toasts->logError(where, u"Rezept konnte nicht geladen werden."_qs);
        if (self) endFailedLoad();
        co_return true;
    }
    if (!self) co_return false;
    // An error of the stream is thrown and reaches load(), while a stream that yields no value
    // counts as an empty list of appointments.
    std::vector<AppointmentWithDetails> appointments =
        (co_await m_deps.appointments->observeAppointmentsForPrescriptionForPatient(id).first(FirstError::Throw))
            .value_or(AppointmentService::List{});
    if (!self) co_return false;
    CommonReads reads = co_await readInvoicesTreatmentsOffice(m_deps.entities, m_deps.office);
    if (!self) co_return false;
    std::optional<Patient> patient;
    // A prescription without a patient is still loaded. The insurance type then comes from the
    // prescription alone.
    if (prescription->prescription.patientId) {
        patient = co_await firstRow(m_deps.entities->observeById<Patient>(*prescription->prescription.patientId));
        if (!self) co_return false;
    }

    // Late cancellations and missed appointments stay in the list at this point, because
    // loadDraftItems turns them into fee lines.
    std::erase_if(appointments, [](const AppointmentWithDetails& a) { return !isBillable(a.appointment); });
    sortByStart(appointments);

    const std::optional<Invoice> existing = findExistingInvoice(reads.invoices, id);
    std::vector<InvoiceLineDraft> items =
        co_await loadDraftItems(m_deps.children, appointments, existing, reads.office, prescription,
                                insuranceTypeFor(&*prescription, patient ? &*patient : nullptr));
    if (!self) co_return false;
    std::optional<AccidentInsurer> insurer =
        co_await loadAccidentInsurer(m_deps.entities, prescription->prescription.accidentInsurerId);
    if (!self) co_return false;

    // The data and isLoading = false go in together, so no one sees a finished load with the
    // previous lines. The appointments can be moved because loadDraftItems worked on its own copy;
    // items is copied because finishLoad needs it again.
    setState(state().copyWith({.isLoading = false,
                               .prescription = prescription,
                               .patient = patient,
                               .invoice = existing,
                               .office = reads.office,
                               .billableAppointments = std::move(appointments),
                               .items = items,
                               .treatments = std::move(reads.treatments),
                               .serviceDates = existing ? existing->serviceDateList() : std::nullopt,
                               .accidentInsurer = insurer}));
    finishLoad(items, patient ? patient->id : std::nullopt);
    // Has to come after setState, since the check for a Heilpraktiker reads the billed
    // appointments from the state. If the catalogue fails to load, load() reports the error, but
    // the draft set above stays.
    co_await loadHeilpraktikerCatalogIfNeeded();
    co_return bool(self);
}

// The requested ids are matched against all appointments, and those that are gone or not billable
// drop out quietly. The load fails only when none is left.
QCoro::Task<bool> InvoiceEditorViewModel::loadWithoutPrescription() {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // A local copy, so that the filter after the read does not depend on the view model still
    // being there.
    const std::vector<qint64> wanted = m_appointmentIdsWithoutPrescription;
    std::vector<AppointmentWithDetails> kept =
        (co_await m_deps.appointments->observeAppointmentsWithDetails().first(FirstError::Throw))
            .value_or(AppointmentService::List{});
    // Appointments without an id are dropped here, which makes the dereference of the id further
    // down valid.
    std::erase_if(kept, [&wanted](const AppointmentWithDetails& a) {
        const bool listed =
            a.appointment.id && std::find(wanted.begin(), wanted.end(), *a.appointment.id) != wanted.end();
        return !listed || !isBillable(a.appointment);
    });
    sortByStart(kept);
    if (kept.empty()) {
        toasts->logError(where, u"Termine ohne Rezept konnten nicht geladen werden."_qs);
        if (self) endFailedLoad();
        co_return true;
    }
    if (!self) co_return false;
    CommonReads reads = co_await readInvoicesTreatmentsOffice(m_deps.entities, m_deps.office);
    if (!self) co_return false;

    // The earliest appointment supplies the patient for the whole invoice, so the requested
    // appointments are expected to belong to one patient.
    const Patient patient = kept.front().patient;
    std::vector<qint64> ids;
    for (const AppointmentWithDetails& a : kept) ids.push_back(*a.appointment.id);
    // The search uses the ids that were kept, not those requested. If 1 and 3 were requested and 3
    // has since been cancelled by the practice, the search is for {1}, and a draft listing {1, 3}
    // is not continued.
    const std::optional<Invoice> existing = findExistingInvoiceForAppointments(reads.invoices, patient.id, ids);
    // Without a prescription the patient's own insurance type sets the prices, and appointments
    // without linked treatments cannot fall back on prescribed ones.
    std::vector<InvoiceLineDraft> items =
        co_await loadDraftItems(m_deps.children, kept, existing, reads.office, std::nullopt, patient.insuranceType);
    if (!self) co_return false;

    setState(state().copyWith({.isLoading = false,
                               .prescription = std::nullopt,
                               .patient = patient,
                               .invoice = existing,
                               .office = reads.office,
                               .billableAppointments = std::move(kept),
                               .items = items,
                               .treatments = std::move(reads.treatments),
                               .serviceDates = existing ? existing->serviceDateList() : std::nullopt}));
    finishLoad(items, patient.id);
    co_await loadHeilpraktikerCatalogIfNeeded();
    co_return bool(self);
}

// Starts an empty draft for the patient and does not look for an existing one. Invoices are
// therefore not read, which is why the shared reads are not used here. With no billed appointments
// there is no reason to load the Heilpraktiker catalogue either.
QCoro::Task<bool> InvoiceEditorViewModel::loadManualInvoice() {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const std::optional<Patient> patient = co_await firstRow(m_deps.entities->observeById<Patient>(*m_manualPatientId));
    if (!patient || patient->deleted) {
        toasts->logError(where, u"Patient konnte nicht geladen werden."_qs);
        if (self) endFailedLoad();
        co_return true;
    }
    if (!self) co_return false;
    std::vector<Treatment> treatments = liveTreatmentsByName(co_await m_deps.entities->getAll<Treatment>());
    if (!self) co_return false;
    std::shared_ptr<const Office> office = shared(co_await m_deps.office->getOffice());
    if (!self) co_return false;

    setState(state().copyWith({.isLoading = false,
                               .prescription = std::nullopt,
                               .patient = patient,
                               .invoice = std::nullopt,
                               .office = std::move(office),
                               .billableAppointments = std::vector<AppointmentWithDetails>{},
                               .items = std::vector<InvoiceLineDraft>{},
                               .treatments = std::move(treatments)}));
    finishLoad({}, patient->id);
    co_return true;
}

// Bills one single appointment. Its status is not checked here, so the caller decides that a
// no-show fee is due.
QCoro::Task<bool> InvoiceEditorViewModel::loadNoShowInvoice() {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *m_noShowAppointmentId;
    const std::vector<AppointmentWithDetails> all =
        (co_await m_deps.appointments->observeAppointmentsWithDetails().first(FirstError::Throw))
            .value_or(AppointmentService::List{});
    const auto found = std::find_if(all.begin(), all.end(), [id](const AppointmentWithDetails& a) {
        return a.appointment.id == id && !a.appointment.deleted;
    });
    if (found == all.end()) {
        toasts->logError(where, u"Termin konnte nicht geladen werden."_qs);
        if (self) endFailedLoad();
        co_return true;
    }
    if (!self) co_return false;
    const AppointmentWithDetails appointment = *found;
    CommonReads reads = co_await readInvoicesTreatmentsOffice(m_deps.entities, m_deps.office);
    if (!self) co_return false;

    // The patient's type is the starting value. If the appointment has a prescription, its insured
    // type takes precedence; if that prescription cannot be found, the null pointer leads back to
    // the patient's type.
    std::optional<QString> insuranceType = appointment.patient.insuranceType;
    if (appointment.appointment.prescriptionId) {
        const std::optional<PrescriptionWithDetails> prescription = co_await firstRow(
            m_deps.prescriptions->observePrescriptionWithDetailsById(*appointment.appointment.prescriptionId));
        if (!self) co_return false;
        insuranceType = insuranceTypeFor(prescription ? &*prescription : nullptr, &appointment.patient);
    }

    const std::optional<Invoice> existing = findExistingNoShowInvoice(reads.invoices, id);
    std::vector<InvoiceLineDraft> items;
    if (!existing || !existing->id) {
        // A new draft gets its line even when no fee applies, then at 0, whereas buildNoShowItems
        // leaves such an appointment out. With a fee of 50 percent and a price of 3100 the line
        // stands at 1550. The appointment id ties the line to the missed appointment.
        items.push_back(
            {.description = noShowInvoiceItemDescription(appointment.appointment.start),
             .quantity = 1,
             .unitPriceCents = noShowFeeCentsForAppointment(appointment, insuranceType, reads.office.get()).value_or(0),
             .appointmentId = appointment.appointment.id});
    } else {
        // An existing draft is continued with its stored lines. No appointments are passed, so no
        // home visit or no-show fee can be added to them.
        items = co_await loadDraftItems(m_deps.children, {}, existing, reads.office, std::nullopt, std::nullopt);
        if (!self) co_return false;
    }

    // The billed appointments stay empty although the invoice concerns one; the link is kept on
    // the new line instead.
    setState(state().copyWith({.isLoading = false,
                               .prescription = std::nullopt,
                               .patient = appointment.patient,
                               .invoice = existing,
                               .office = reads.office,
                               .billableAppointments = std::vector<AppointmentWithDetails>{},
                               .items = items,
                               .treatments = std::move(reads.treatments)}));
    finishLoad(items, appointment.patient.id);
    co_return true;
}

// The stored lines of a draft win and are returned unchanged; the default lines are built only
// when there are none. The arguments are taken by value so that they stay valid across the reads,
// and no member is used, so no guard is needed here.
QCoro::Task<std::vector<InvoiceLineDraft>> InvoiceEditorViewModel::loadDraftItems(
    UniversalOneToManyService* children, std::vector<AppointmentWithDetails> appointments,
    std::optional<Invoice> invoice, std::shared_ptr<const Office> office,
    std::optional<PrescriptionWithDetails> prescription, std::optional<QString> patientInsuranceType) {
    if (invoice && invoice->id) {
        std::vector<InvoiceLineDraft> stored;
        for (const InvoiceItem& item : co_await children->getAllForParent<InvoiceItem>(*invoice->id))
            if (!item.deleted) stored.push_back(InvoiceLineDraft::fromItem(item));
        // A draft whose lines are missing or all deleted falls through and gets the default lines
        // afresh.
        if (!stored.empty()) co_return stored;
    }
    // Two lists are needed: treatments and home visits are billed from appointments that took
    // place, no-show fees from the full list. With one completed and one missed appointment for
    // KG, this gives KG once and one fee line, not KG twice.
    std::vector<AppointmentWithDetails> tookPlaceList = appointments;
    std::erase_if(tookPlaceList, [](const AppointmentWithDetails& a) { return !tookPlace(a.appointment); });
    const PrescriptionWithDetails* p = prescription ? &*prescription : nullptr;

    // Read first although these lines come later in the invoice, because buildDefaultItems adds
    // its general line at 0 only when there are no Heilpraktiker lines.
    std::vector<InvoiceLineDraft> heilpraktiker = co_await buildAppointmentHeilpraktikerItems(children, tookPlaceList);
    std::vector<InvoiceLineDraft> lines =
        buildDefaultItems(heilpraktiker.empty(), tookPlaceList, p, patientInsuranceType);
    lines.insert(lines.end(), heilpraktiker.begin(), heilpraktiker.end());
    for (InvoiceLineDraft& l : buildHomeVisitFeeItems(tookPlaceList, office.get())) lines.push_back(std::move(l));
    // Takes the unfiltered appointments; the filtered list holds no missed or late-cancelled ones
    // and would give no fees.
    for (InvoiceLineDraft& l : buildNoShowItems(appointments, p, office.get())) lines.push_back(std::move(l));
    co_return lines;
}

// Reads the items appointment by appointment in the given order, which sets the order of the
// grouped lines. Deleted items are still included here and are left out by the grouping.
QCoro::Task<std::vector<InvoiceLineDraft>> InvoiceEditorViewModel::buildAppointmentHeilpraktikerItems(
    UniversalOneToManyService* children, std::vector<AppointmentWithDetails> appointments) {
    std::vector<AppointmentHeilpraktikerItem> items;
    for (const AppointmentWithDetails& a : appointments) {
        // An appointment without an id has no stored items to look up.
        if (!a.appointment.id) continue;
        for (AppointmentHeilpraktikerItem& item :
             co_await children->getAllForParent<AppointmentHeilpraktikerItem>(*a.appointment.id))
            items.push_back(std::move(item));
    }
    co_return groupHeilpraktikerItems(items);
}

// Unlike the other reads, a failure here is logged and swallowed, so an unreadable insurer does
// not stop the invoice from loading. The result is none in three cases: no id, no insurer with
// that id, or a failed read.
QCoro::Task<std::optional<AccidentInsurer>> InvoiceEditorViewModel::loadAccidentInsurer(
    UniversalEntityService* entities, std::optional<qint64> id) {
    if (!id) co_return std::nullopt;
    try {
        for (const AccidentInsurer& insurer : co_await entities->getAll<AccidentInsurer>())
            if (insurer.id == id) co_return insurer;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Unfallversicherer nicht lesbar: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// A catalogue already in the state is kept, so repeated loads do not fetch it again. It is fetched
// only when a billed appointment has a Heilpraktiker as therapist, which requires the state to
// hold those appointments already.
QCoro::Task<void> InvoiceEditorViewModel::loadHeilpraktikerCatalogIfNeeded() {
    if (!state().heilpraktikerCatalog.empty() || !involvesHeilpraktiker()) co_return;
    OwnerGuard<InvoiceEditorViewModel> self(this);
    std::vector<HeilpraktikerCatalogEntry> catalog;
    if (m_deps.backend)
        catalog = co_await HeilpraktikerCatalogLoader::load(*m_deps.backend);
    else
        catalog = co_await HeilpraktikerCatalogLoader::load();
    // The view model may have gone while the catalogue was loading, and the next line reads and
    // writes its state.
    if (!self) co_return;
    setState(state().copyWith({.heilpraktikerCatalog = std::move(catalog)}));
}

}  // namespace halvex
