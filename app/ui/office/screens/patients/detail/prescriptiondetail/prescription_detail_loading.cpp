// The start-up of the prescription detail view model: the form filled from the patient or the stored
// prescription, and the feeds it listens to (invoices, mails, receipts, appointments, catalogues, the
// practice, the address lookup and the form's own texts).
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/debug_log.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_rules.h"
#include "data/billing/treatment_rules.h"
#include "data/entities/db/accident_insurer.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <algorithm>

namespace halvex {

namespace {

// An absent number gives empty text while a stored zero gives "0", so the two stay distinguishable
// in the form.
QString numberText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QString(); }

// An empty type compares unequal to law, so an unknown insurance gets 10 just like the
// non-statutory ones; law alone gets 6.
qint64 defaultAppointmentCount(std::optional<InsuranceType> type) { return type == InsuranceType::law ? 6 : 10; }

}  // namespace

// ---- Start-up

void PrescriptionDetailViewModel::initializeWithPatientData() {
    // The patient has to be in the state before this is called, because it is dereferenced without
    // a check.
    const PatientWithDetails& p = *state().patient;
    firstNameController.setText(p.patient.firstName);
    lastNameController.setText(p.patient.lastName);
    patientZipCodeController.setText(p.patient.zip.value_or(QString()));
    patientCityController.setText(p.patient.city.value_or(QString()));
    patientStreetController.setText(p.patient.street.value_or(QString()));
    patientHouseNumberController.setText(p.patient.houseNumber.value_or(QString()));
    insuranceCompanyController.setText(p.patient.insuranceCompany.value_or(QString()));
    // Without a therapist assigned to the patient the form starts on physiotherapie.
    const AppointmentType therapy =
        p.therapist ? appointmentTypeFromTherapistRoles(p.therapist->roleList()) : AppointmentType::physiotherapie;
    announce(state().copyWith({.birthDate = p.patient.birthDate, .therapyType = therapy}));
    applyDefaultAppointmentCount();
    // A scan image held from before does not carry over into a form that starts from the patient
    // record.
    pendingScanImage.reset();
}

// Fills in the default count without overwriting a number somebody chose. The field is replaced
// only when it is blank or still holds the default of the previous insurance type. With previous =
// law, "6" counts as untouched and becomes "10" for a private type, while "8" stays. An empty
// previous type compares against 10.
void PrescriptionDetailViewModel::applyDefaultAppointmentCount(std::optional<InsuranceType> previous) {
    // A count read from a scan wins over any default, even when the insurance type changes
    // afterwards.
    if (appointmentCountFromScan) return;
    const QString text = numberOfAppointmentsController.text().trimmed();
    if (!text.isEmpty() && text != QString::number(defaultAppointmentCount(previous))) return;
    numberOfAppointmentsController.setText(QString::number(defaultAppointmentCount(state().insuranceType)));
}

// Copies a stored prescription into the three places the form lives in: the announced state, the
// text controllers and the plain gkv members. Absent texts and numbers clear their field, so
// nothing from an earlier filling remains in the fields set here.
void PrescriptionDetailViewModel::initializeWithPrescription(const PrescriptionWithDetails& p) {
    const Prescription& r = p.prescription;
    announce(state().copyWith({.date = r.date,
                               .birthDate = r.birthDate,
                               .insuranceType = insuranceTypeFromDbValue(r.insuredType),
                               .selectedTreatments = p.treatments,
                               .selectedTreatmentCounts = normalizedTreatmentCounts(p.treatments, p.treatmentCounts)}));
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    numberOfAppointmentsController.setText(numberText(r.numberOfAppointments));
    insuranceCompanyController.setText(text(r.insuranceCompany));
    diagnosisController.setText(text(r.diagnosis));
    firstNameController.setText(text(r.firstName));
    lastNameController.setText(text(r.lastName));
    patientZipCodeController.setText(text(r.patientZipCode));
    patientCityController.setText(text(r.patientCity));
    patientStreetController.setText(text(r.patientStreet));
    patientHouseNumberController.setText(text(r.patientHouseNumber));
    doctorController.setText(text(r.doctor));
    additionalDoctorController.setText(text(r.additionalDoctor));
    officePhoneController.setText(text(r.officePhone));
    officeFaxController.setText(text(r.officeFax));
    officeNameController.setText(text(r.officeName));
    officeZipCodeController.setText(text(r.officeZipCode));
    officeCityController.setText(text(r.officeCity));
    officeStreetController.setText(text(r.officeStreet));
    officeHouseNumberController.setText(text(r.officeHouseNumber));
    doctorBsnrController.setText(text(r.doctorBsnr));
    doctorLanrController.setText(text(r.doctorLanr));
    icd10CodeController.setText(text(r.icd10Code));
    indicationKeyController.setText(text(r.indicationKey));
    approvalMarkController.setText(text(r.approvalMark));
    gkvPrescriptionCategory = r.prescriptionCategory;
    gkvCoPaymentStatus = r.coPaymentStatus;
    gkvUrgent = r.urgent;
    gkvInterruptionMark = r.interruptionMark;
    frequencyPerWeekMinController.setText(numberText(r.frequencyPerWeekMin));
    frequencyPerWeekMaxController.setText(numberText(r.frequencyPerWeekMax));
    caseNumberController.setText(text(r.caseNumber));
    // Both branches name CopyArg because the two arms of the conditional need one common type. The
    // conversion in appointmentType() is asked for only when a therapy type is stored.
    announce(state().copyWith({.formType = prescriptionFormTypeFromDbValue(r.formType),
                               .therapyType = r.therapyType ? CopyArg<AppointmentType>(r.appointmentType())
                                                            : CopyArg<AppointmentType>(std::nullopt),
                               .accidentDate = r.accidentDate,
                               .accidentInsurerId = r.accidentInsurerId}));
    pendingScanImage.reset();
}

// Starts the feeds that need a stored prescription's id. An unsaved prescription has none and gets
// no feeds, and the remembered id keeps a second call for the same prescription from subscribing
// twice.
void PrescriptionDetailViewModel::attachPrescriptionStreams(std::optional<qint64> id) {
    if (!id || id == attachedPrescriptionId) return;
    attachedPrescriptionId = id;
    listenForInvoices(*id);
    listenForAppointments(*id);
}

void PrescriptionDetailViewModel::listenToCurrentUserRole() {
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        const bool can = rights.can(OfficePermission::deleteRecords);
        // Permission updates that leave the delete right as it was cause no redraw.
        if (can == canDeleteRecords) return;
        canDeleteRecords = can;
        notify();
    });
}

// Loads tariffs and insurers one after the other and publishes them together. If either request
// fails, both members keep what they had, so the form does not combine fresh tariffs with stale
// insurers.
QCoro::Task<void> PrescriptionDetailViewModel::loadGkvTariffs() {
    if (!m_deps.entities) co_return;
    // Has to exist before the first co_await: after a suspension this may have been destroyed, and
    // the guard is what can still be asked then.
    const OwnerGuard alive(this, m_alive);
    UniversalEntityService* entities = m_deps.entities;
    std::vector<GkvTariff> tariffs;
    std::vector<HealthInsurer> insurers;
    // The error text is kept so that the owner check below runs first on the failure path as well
    // as on success.
    QString failure;
    try {
        tariffs = co_await entities->getAll<GkvTariff>();
        // The view model (and the services it was given) may be gone by now.
        if (!alive) co_return;
        insurers = co_await entities->getAll<HealthInsurer>();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    // Counts finished attempts, failed ones included; an attempt whose owner is gone is not
    // counted.
    ++m_gkvLoads;
    if (!failure.isEmpty()) {
        debugLog(u"⚠️ GKV-Tarife für die Zuzahlung nicht geladen: "_qs + failure);
        co_return;
    }
    gkvTariffs = std::move(tariffs);
    healthInsurers = std::move(insurers);
    notify();
}

void PrescriptionDetailViewModel::listenForAccidentInsurers() {
    if (!m_deps.entities) return;
    listenTo(m_deps.entities->observe<AccidentInsurer>(), [this](const std::vector<AccidentInsurer>& list) {
        // The delivered list is const, so a copy is sorted. Comparing lower-cased names puts "abc"
        // before "BCD", and the stable sort keeps insurers with equal names in the order
        // delivered.
        std::vector<AccidentInsurer> sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(), [](const AccidentInsurer& a, const AccidentInsurer& b) {
            return a.name.toLower() < b.name.toLower();
        });
        announce(state().copyWith({.accidentInsurers = std::move(sorted)}));
    });
}

// Subscribes to invoices, sent mails and bank transactions. Each handler stores its raw list and
// then recomputes the derived values from what has arrived so far, so the feeds may deliver in any
// order: transactions that come before the invoices yield no sum until the invoice handler
// recomputes it.
void PrescriptionDetailViewModel::listenForInvoices(qint64 id) {
    // The default of 30 days holds until readDunningDays finds a value in the practice's settings.
    dunningAfterDays = 30;
    if (m_deps.entities) {
        listenTo(m_deps.entities->observe<Invoice>(), [this, id](const std::vector<Invoice>& list) {
            // Kept unfiltered, with deleted and foreign invoices, because the page also resolves
            // the status of the patient's other prescriptions from it.
            allInvoices = list;
            std::vector<Invoice> mine;
            for (const Invoice& i : list)
                if (!i.deleted && i.prescriptionId == id) mine.push_back(i);
            // Newest first, which is what the search for the primary invoice below relies on.
            std::stable_sort(mine.begin(), mine.end(),
                             [](const Invoice& a, const Invoice& b) { return a.createdAt > b.createdAt; });
            const auto isPaid = [](const Invoice& i) { return i.status.trimmed().toLower() == u"paid"; };
            isBilled = std::any_of(mine.begin(), mine.end(), invoiceCountsAsBilled);
            // The status "paid" is not enough here; the invoice must also count as billed.
            hasPaidInvoice = std::any_of(mine.begin(), mine.end(),
                                         [&](const Invoice& i) { return isPaid(i) && invoiceCountsAsBilled(i); });
            // The newest paid invoice is the primary one, and without a paid one simply the
            // newest. With a paid invoice from May and an open one from June, the May invoice is
            // chosen.
            primaryInvoice.reset();
            for (const Invoice& i : mine)
                if (isPaid(i)) {
                    primaryInvoice = i;
                    break;
                }
            if (!primaryInvoice && !mine.empty()) primaryInvoice = mine.front();
            // Both recomputations read primaryInvoice, so they have to follow its selection.
            recomputeAssignedCents();
            recomputeEmailDerivedFlags(id);
            notify();
        });
        listenTo(m_deps.entities->observe<SentEmail>(), [this, id](const std::vector<SentEmail>& list) {
            allSentEmails = list;
            recomputeEmailDerivedFlags(id);
            notify();
        });
    }
    if (m_deps.bankTransactions)
        listenTo(m_deps.bankTransactions->observeBankTransactions(), [this](const std::vector<BankTransaction>& list) {
            allBankTransactions = list;
            recomputeAssignedCents();
            notify();
        });
    (void)readDunningDays();
}

// Reads the dunning period once instead of observing it. A failed read is logged and, like a
// missing practice or an unset value, leaves the current period in place.
QCoro::Task<void> PrescriptionDetailViewModel::readDunningDays() {
    if (!m_deps.office) co_return;
    const OwnerGuard alive(this, m_alive);
    std::optional<Office> office;
    try {
        office = co_await m_deps.office->getOffice();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Praxis für die Mahnfrist nicht gelesen: "_qs + QString::fromUtf8(e.what()));
    }
    // The owner is checked first, since the lines below write to members.
    if (!alive || !office || !office->invoiceDunningAfterDays) co_return;
    dunningAfterDays = *office->invoiceDunningAfterDays;
    notify();
}

// Adds up the bank transactions matched to the primary invoice: 3000 and 2000 cents give 5000. A
// sum below 1 leaves the value empty, so "nothing assigned" is never stored as zero. Deleted
// transactions and those marked other_output do not count.
void PrescriptionDetailViewModel::recomputeAssignedCents() {
    assignedCents.reset();
    if (!primaryInvoice || !primaryInvoice->id) return;
    qint64 sum = 0;
    for (const BankTransaction& t : allBankTransactions)
        if (!t.deleted && t.matchedInvoiceId == primaryInvoice->id && t.matchingStatus != u"other_output")
            sum += t.amountCents();
    if (sum >= 1) assignedCents = sum;
}

// Rebuilds the mail flags from the whole list each time, so a flag also falls back when its mail
// is deleted or the primary invoice changes. Appointment reminders are matched by prescription,
// invoice mails by the invoice id in their metadata.
void PrescriptionDetailViewModel::recomputeEmailDerivedFlags(qint64 prescriptionId) {
    openAppointmentsReminded = false;
    reminderSent = false;
    lastDunningSentAt.reset();
    const std::optional<qint64> invoiceId = primaryInvoice ? primaryInvoice->id : std::nullopt;
    for (const SentEmail& mail : allSentEmails) {
        if (mail.deleted) continue;
        const QString kind = mail.templateIdentifier.trimmed().toLower();
        // Handled before the invoice check because this reminder counts even when the prescription
        // has no invoice.
        if (kind == u"open_appointments_reminder") {
            if (mail.prescriptionId == prescriptionId) openAppointmentsReminded = true;
            continue;
        }
        // Without this, an empty invoice id would equal the empty link of mails that name no
        // invoice, and those would set the flags.
        if (!invoiceId) continue;
        std::optional<qint64> linked;
        if (mail.metadata.is_object() && mail.metadata.contains("invoice_id")) {
            // The id may be stored as a number or as text: 42 and " 42 " both link to invoice 42.
            // Text that is not a whole number leaves the link empty and the mail is skipped.
            const Json& v = mail.metadata["invoice_id"];
            if (v.is_number_integer()) linked = v.get<qint64>();
            else if (v.is_string()) {
                bool ok = false;
                const qint64 parsed = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
                if (ok) linked = parsed;
            }
        }
        if (linked != invoiceId) continue;
        if (kind == u"invoice_reminder") reminderSent = true;
        else if (kind == u"invoice_dunning") {
            const Timestamp at = mail.sentAt.value_or(mail.createdAt);
            // Keeps the latest dunning whatever the order of the list, using the creation time for
            // a mail without a sending time.
            if (!lastDunningSentAt || at > *lastDunningSentAt) lastDunningSentAt = at;
        }
    }
}

// Splits the prescription's appointments into live and cancelled ones and drops deleted ones.
// Counts elsewhere rely on the live list holding no cancelled appointment.
void PrescriptionDetailViewModel::listenForAppointments(qint64 id) {
    if (!m_deps.appointments) return;
    listenTo(m_deps.appointments->observeAppointmentsForPrescriptionForPatient(id),
             [this](const std::vector<AppointmentWithDetails>& list) {
                 std::vector<AppointmentWithDetails> live, cancelled;
                 for (const AppointmentWithDetails& a : list) {
                     if (a.appointment.deleted) continue;
                     (a.appointment.wasCanceled() ? cancelled : live).push_back(a);
                 }
                 // Both lists go out in one announcement, so an appointment being cancelled is
                 // never seen in both or in neither.
                 announce(state().copyWith({.appointments = std::move(live), .canceledAppointments = std::move(cancelled)}));
             });
}

void PrescriptionDetailViewModel::listenForAllPrescriptions() {
    if (!m_deps.prescriptions) return;
    listenTo(m_deps.prescriptions->observePrescriptionsWithDetails(), [this](const std::vector<PrescriptionWithDetails>& all) {
        // Read anew on every delivery instead of being captured once. A patient without an id ends
        // up with an empty list.
        const std::optional<qint64> patientId = state().patient->patient.id;
        patientPrescriptions.clear();
        for (const PrescriptionWithDetails& p : all)
            if (patientId && p.prescription.patientId == patientId) patientPrescriptions.push_back(p);
        notify();
    });
}

void PrescriptionDetailViewModel::listenForTherapists() {
    if (!m_deps.entities) return;
    // One stream serves both listeners below, so the therapy types and the single-therapist flag
    // come from the same source.
    const Stream<std::vector<Therapist>> therapists = m_deps.entities->observe<Therapist>();
    listenTo(therapists, [this](const std::vector<Therapist>& list) {
        offeredTherapyTypes = TherapistRoleUsage::fromTherapists(list).prescriptionTypes();
        notify();
    });
    listenTo(TherapistService::isSingleTherapistPractice(therapists), [this](bool single) {
        if (single == isSingleTherapistPractice) return;
        isSingleTherapistPractice = single;
        notify();
    });
}

// Takes over the practice's settings. No practice, or one where the setting is unset, counts as
// GKV enabled.
void PrescriptionDetailViewModel::listenForOffice() {
    if (!m_deps.office) return;
    listenTo(m_deps.office->observeOffice(), [this](const std::optional<Office>& office) {
        const bool gkv = office && office->gkvEnabled ? *office->gkvEnabled : true;
        const std::optional<QString> scope = office ? office->insuranceScope : std::nullopt;
        // Receives the raw optional, not the defaulted gkv value, so the rule can tell "unset"
        // from "switched on".
        const bool privateAllowed =
            insuranceScopeFromValue(scope, office ? office->gkvEnabled : std::nullopt) != InsuranceScope::statutoryOnly;
        // Has to be worked out before the members are overwritten below.
        const bool changed = gkv != gkvEnabled || privateAllowed != privatePrescriptionsAllowed;
        gkvEnabled = gkv;
        privatePrescriptionsAllowed = privateAllowed;
        if (changed) notify();
        // Set without a notification of its own: a different scan engine alone does not trigger a
        // redraw.
        scanEngine = prescriptionScanEngineFromValue(office ? office->scanEngine : std::nullopt);
    });
}

void PrescriptionDetailViewModel::listenForTreatments() {
    if (!m_deps.entities) return;
    listenTo(
        m_deps.entities->observe<Treatment>(),
        [this](const std::vector<Treatment>& list) {
            // The catalogue enters the state first, so it is there when the scanned treatments are
            // resolved.
            announce(state().copyWith({.allTreatments = list}));
            // A scan can finish before the catalogue arrives; its treatments wait in
            // pendingScannedTreatments. An empty catalogue leaves them waiting for the next
            // delivery.
            if (!list.empty() && !pendingScannedTreatments.empty()) {
                const auto scanned = std::move(pendingScannedTreatments);
                // A moved-from vector has no guaranteed content, so it is cleared explicitly to
                // keep the same scan from being resolved twice.
                pendingScannedTreatments.clear();
                resolveScannedTreatments(scanned);
            }
        },
        errorToast(u"Laden der Behandlungen fehlgeschlagen."_qs));
}

// Applies the lookup's answers. The first locality found is taken straight into the patient or
// office address, depending on addressSuggestionsForPatient, so only an empty result reaches the
// line that clears the suggestions.
void PrescriptionDetailViewModel::listenForAddressSuggestions() {
    if (!m_deps.address) return;
    listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) {
        if (!list.isEmpty()) {
            if (addressSuggestionsForPatient)
                selectPatientLocality(list.front());
            else
                selectOfficeLocality(list.front());
            return;
        }
        announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}}));
    });
    listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
        announce(state().copyWith({.streetSuggestions = streetsOnceByName(list)}));
    });
}

// Connects the address fields to the lookup and the name and insurer fields to their suggestions.
// The connections have this as context, so Qt drops them together with the view model.
void PrescriptionDetailViewModel::attachTextListeners() {
    const auto address = [this](TextController& field, bool patient, bool postalCode) {
        connect(&field, &TextController::textChanged, this, [this, &field, patient, postalCode] {
            // Patient and office share one lookup, and its results do not say whom they are for.
            // The flag is therefore set before the query goes out, and the address edited last
            // receives the answer.
            addressSuggestionsForPatient = patient;
            if (!m_deps.address) return;
            if (postalCode)
                m_deps.address->setPostalCodeInput(field.text());
            else
                m_deps.address->setStreetQueryInput(field.text());
        });
    };
    // The flags say whether the field belongs to the patient (otherwise the office) and whether it
    // holds the postal code (otherwise the street).
    address(patientZipCodeController, true, true);
    address(patientStreetController, true, false);
    address(officeZipCodeController, false, true);
    address(officeStreetController, false, false);
    connect(&firstNameController, &TextController::textChanged, this, [this] {
        announce(state().copyWith({.firstNameSuggestion = m_nameService->getAutocompleteSuggestion(firstNameController.text())}));
    });
    connect(&insuranceCompanyController, &TextController::textChanged, this, [this] { updateInsuranceSuggestions(); });
}

}  // namespace halvex
