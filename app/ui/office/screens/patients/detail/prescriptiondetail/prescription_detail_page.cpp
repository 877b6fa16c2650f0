#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "core/owner_guard.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"

#include "core/clock.h"
#include "data/billing/money/money_format.h"
#include "data/billing/treatment_rules.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/di/service_registry.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/gkv_prescription_deadlines.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_completeness_banner.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_gkv_sections.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/date_time_formatting.h"
#include "utils/possessive_name.h"

#include <QColor>
#include <QQmlEngine>

#include <algorithm>
#include <set>

namespace halvex {

namespace {

QString dateText(const std::optional<Timestamp>& t) {
    return t ? DateTimeFormatting::formattedDate(t->toQDateTime().toLocalTime()) : QString();
}
QString dateTimeText(const Timestamp& t) { return DateTimeFormatting::formattedDateTime(t.toQDateTime().toLocalTime()); }
QVariant dateValue(const std::optional<Timestamp>& t) {
    return t ? QVariant(t->toQDateTime().toLocalTime()) : QVariant();
}
std::optional<Timestamp> timestampFrom(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    QDateTime dt = v.toDateTime();
    if (!dt.isValid()) return std::nullopt;
    return Timestamp::localMidnight(dt.toLocalTime().date());
}
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }
QString trimmed(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }
QString therapistName(const Therapist& t) { return QString(t.firstName + u' ' + t.lastName).trimmed(); }

QVariantMap option(const QString& value, const QString& label) { return {{u"value"_qs, value}, {u"label"_qs, label}}; }

QString hint(int count, const QString& singular, const QString& plural) {
    if (count < 1) return {};
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

QString formHint(std::optional<PrescriptionFormType> f) {
    if (!f) return {};
    switch (*f) {
    case PrescriptionFormType::statutoryBlanko:
        return u"Blankoverordnung: Heilmittel, Menge und Frequenz wählt die Praxis. Gültig 16 Wochen ab Ausstellungsdatum."_qs;
    case PrescriptionFormType::dischargeManagement:
        return u"Entlassmanagement: Behandlung muss innerhalb von 7 Kalendertagen nach der Entlassung beginnen und ist nach 12 Kalendertagen abgeschlossen. Ausstellungsdatum = Entlassdatum."_qs;
    case PrescriptionFormType::dentist:
        return u"Zahnärztliche Verordnung: kein ICD-10-Code, die Indikation steht im Indikationsschlüssel."_qs;
    case PrescriptionFormType::professionalAssociation:
        return u"Berufsgenossenschaft (Formular F 2400): Unfalltag und Aktenzeichen des Unfallversicherungsträgers gehören dazu."_qs;
    default: return {};
    }
}

QString actionName(PrescriptionAction a) {
    switch (a) {
    case PrescriptionAction::printAppointments: return u"printAppointments"_qs;
    case PrescriptionAction::sendScan: return u"sendScan"_qs;
    case PrescriptionAction::bookWithoutPrescription: return u"bookWithoutPrescription"_qs;
    case PrescriptionAction::cancelEdit: return u"cancelEdit"_qs;
    case PrescriptionAction::cancelAppointments: return u"cancelAppointments"_qs;
    case PrescriptionAction::scan: return u"scan"_qs;
    case PrescriptionAction::markAsBillable: return u"markAsBillable"_qs;
    case PrescriptionAction::downloadInvoice: return u"downloadInvoice"_qs;
    case PrescriptionAction::edit: return u"edit"_qs;
    case PrescriptionAction::save: return u"save"_qs;
    }
    return {};
}

// The operations this page runs; the others come with the scan, billing and printing screens.
bool actionAvailable(PrescriptionAction a) {
    return a == PrescriptionAction::edit || a == PrescriptionAction::save || a == PrescriptionAction::cancelEdit ||
           a == PrescriptionAction::bookWithoutPrescription || a == PrescriptionAction::scan ||
           a == PrescriptionAction::sendScan || a == PrescriptionAction::markAsBillable ||
           a == PrescriptionAction::cancelAppointments || a == PrescriptionAction::downloadInvoice ||
           a == PrescriptionAction::printAppointments;
}

QVariantMap appointmentRow(const AppointmentWithDetails& a, const Timestamp& now) {
    return {{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()},
            {u"start"_qs, dateTimeText(a.appointment.start)},
            {u"canceled"_qs, a.appointment.wasCanceled()},
            {u"statusLabel"_qs, a.appointment.displayStatusLabel()},
            {u"reportMissing"_qs, appointmentReportMissing(a.appointment, now)},
            {u"appointment"_qs, QVariant::fromValue(a)}};
}

// A member of the view model handed to QML: the engine must never delete it.
QObject* keptByTheViewModel(QObject* o) {
    QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

int toWholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

QString prescriptionPageTitle(const PrescriptionDetailState& state) {
    if (!state.prescription) return u"Neues Rezept"_qs;
    const Prescription& r = state.prescription->prescription;
    if (r.isOrphan()) return u"Ohne Rezept"_qs;
    if (!r.date) return u"Rezept ohne Datum"_qs;
    return u"Rezept "_qs + dateText(r.date);
}

QString prescriptionHeaderTitle(const Patient& patient, bool orphan) {
    return possessiveName(QString(patient.firstName + u' ' + patient.lastName).trimmed()) +
           (orphan ? u" Termine"_qs : u" Rezept"_qs);
}

QString joinedAddress(const QString& street, const QString& houseNumber, const QString& zip, const QString& city) {
    QStringList parts;
    const QString first = QString(street.trimmed() + u' ' + houseNumber.trimmed()).trimmed();
    const QString second = QString(zip.trimmed() + u' ' + city.trimmed()).trimmed();
    if (!first.isEmpty()) parts << first;
    if (!second.isEmpty()) parts << second;
    return parts.join(u", "_qs);
}

QString appointmentCountText(int planned, qint64 prescribed) {
    return prescribed >= 1 ? QString::number(planned) + u" von "_qs + QString::number(prescribed) : QString::number(planned);
}

QString appointmentBadgeHint(int toPlan, int withoutStatus, int withoutReport) {
    QStringList hints;
    for (const QString& h : {hint(toPlan, u"Termin noch nicht geplant"_qs, u"Termine noch nicht geplant"_qs),
                             hint(withoutStatus, u"Termin ohne Status"_qs, u"Termine ohne Status"_qs),
                             hint(withoutReport, u"Termin ohne Bericht"_qs, u"Termine ohne Bericht"_qs)})
        if (!h.isEmpty()) hints << h;
    return hints.join(u" · "_qs);
}

std::vector<AppointmentWithDetails> sortedAppointmentRows(std::vector<AppointmentWithDetails> rows, const QString& key,
                                                          bool ascending) {
    const bool byStatus = key == u"status";
    std::stable_sort(rows.begin(), rows.end(), [&](const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
        const auto& x = ascending ? a : b;
        const auto& y = ascending ? b : a;
        if (byStatus) return x.appointment.displayStatusLabel() < y.appointment.displayStatusLabel();
        return x.appointment.start < y.appointment.start;
    });
    return rows;
}

std::vector<AppointmentWithDetails> appointmentsWithoutReport(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now) {
    std::vector<AppointmentWithDetails> out;
    for (const auto& a : list)
        if (!a.appointment.deleted && !a.appointment.wasCanceled() && appointmentReportMissing(a.appointment, now))
            out.push_back(a);
    return sortedAppointmentRows(std::move(out), u"date"_qs, true);
}

std::vector<AppointmentWithDetails> appointmentsWithReport(const std::vector<AppointmentWithDetails>& list) {
    std::vector<AppointmentWithDetails> out;
    for (const auto& a : list)
        if (!a.appointment.deleted && !trimmed(a.appointment.report).isEmpty()) out.push_back(a);
    return sortedAppointmentRows(std::move(out), u"date"_qs, true);
}

std::optional<AppointmentWithDetails> reportAppointmentToOpen(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now) {
    std::vector<AppointmentWithDetails> visible;
    for (const auto& a : list)
        if (!a.appointment.deleted && !a.appointment.wasCanceled()) visible.push_back(a);
    visible = sortedAppointmentRows(std::move(visible), u"date"_qs, true);
    if (visible.empty()) return std::nullopt;
    std::optional<AppointmentWithDetails> ended;
    for (const auto& a : visible)
        if (a.appointment.end < now) ended = a;
    return ended ? ended : visible.front();
}

// ---- The page

PrescriptionDetailPage::PrescriptionDetailPage(QObject* parent) : QObject(parent) {}

PrescriptionDetailPage::~PrescriptionDetailPage() { *m_alive = false; }

void PrescriptionDetailPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<PrescriptionDetailRouteArgs>(router, entryId);
    if (!a) return;
    PrescriptionDetailOptions options{.carryoverFromScan = a->carryoverFromScan, .startInEditMode = a->startInEditMode};
    options.prefilledScanData = a->prefilledScanData;
    auto deps = PrescriptionDetailViewModel::registryDependencies();
    open(std::make_unique<PrescriptionDetailViewModel>(a->patient, a->prescriptionWithDetails, deps, options),
         {.enabled = a->showAppointmentsWithoutPrescriptionFallback,
          .preSelectedStart = a->fallbackPreSelectedStart,
          .therapistId = a->fallbackPreSelectedTherapistId,
          .initialAvailability = a->fallbackInitialAvailability,
          .waitlistWeeks = a->fallbackWaitlistWeeks,
          .waitlistEntryId = a->fallbackWaitlistEntryId});
}

void PrescriptionDetailPage::open(std::unique_ptr<PrescriptionDetailViewModel> vm, PrescriptionBookingFallback fallback) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    m_fallback = std::move(fallback);
    m_openedWithId = m_vm->state().prescription ? m_vm->state().prescription->prescription.id : std::nullopt;
    const auto rebuild = [this] { m_refresh.request(m_vm.get()); };
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, rebuild);
    connect(m_vm.get(), &PrescriptionDetailViewModel::changed, this, rebuild);
    for (TextController* c : {&m_vm->numberOfAppointmentsController, &m_vm->firstNameController, &m_vm->lastNameController,
                              &m_vm->patientStreetController, &m_vm->patientHouseNumberController,
                              &m_vm->patientZipCodeController, &m_vm->patientCityController,
                              &m_vm->officeStreetController, &m_vm->officeHouseNumberController,
                              &m_vm->officeZipCodeController, &m_vm->officeCityController,
                              &m_vm->insuranceCompanyController, &m_vm->diagnosisController, &m_vm->doctorController,
                              &m_vm->officePhoneController, &m_vm->doctorBsnrController, &m_vm->doctorLanrController,
                              &m_vm->icd10CodeController, &m_vm->indicationKeyController,
                              &m_vm->approvalMarkController, &m_vm->frequencyPerWeekMinController,
                              &m_vm->frequencyPerWeekMaxController})
        connect(c, &TextController::textChanged, this, rebuild);
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
}

QObject* PrescriptionDetailPage::text(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, TextController*> fields[] = {
        {"numberOfAppointments", &v.numberOfAppointmentsController}, {"insuranceCompany", &v.insuranceCompanyController},
        {"diagnosis", &v.diagnosisController}, {"caseNumber", &v.caseNumberController},
        {"firstName", &v.firstNameController}, {"lastName", &v.lastNameController},
        {"patientZipCode", &v.patientZipCodeController}, {"patientCity", &v.patientCityController},
        {"patientStreet", &v.patientStreetController}, {"patientHouseNumber", &v.patientHouseNumberController},
        {"doctor", &v.doctorController}, {"additionalDoctor", &v.additionalDoctorController},
        {"officePhone", &v.officePhoneController}, {"officeFax", &v.officeFaxController},
        {"officeName", &v.officeNameController}, {"officeZipCode", &v.officeZipCodeController},
        {"officeCity", &v.officeCityController}, {"officeStreet", &v.officeStreetController},
        {"officeHouseNumber", &v.officeHouseNumberController}, {"doctorBsnr", &v.doctorBsnrController},
        {"doctorLanr", &v.doctorLanrController}, {"icd10Code", &v.icd10CodeController},
        {"indicationKey", &v.indicationKeyController}, {"approvalMark", &v.approvalMarkController},
        {"frequencyPerWeekMin", &v.frequencyPerWeekMinController},
        {"frequencyPerWeekMax", &v.frequencyPerWeekMaxController}};
    for (const auto& [key, c] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(c);
    return nullptr;
}

QObject* PrescriptionDetailPage::focusRequest(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, FocusRequest*> fields[] = {
        {"numberOfAppointments", &v.numberOfAppointmentsFocus}, {"insuranceCompany", &v.insuranceCompanyFocus},
        {"diagnosis", &v.diagnosisFocus}, {"lastName", &v.lastNameFocus}, {"patientStreet", &v.patientStreetFocus},
        {"patientHouseNumber", &v.patientHouseNumberFocus}, {"doctor", &v.doctorFocus},
        {"additionalDoctor", &v.additionalDoctorFocus}, {"officePhone", &v.officePhoneFocus},
        {"officeFax", &v.officeFaxFocus}, {"officeName", &v.officeNameFocus}, {"officeStreet", &v.officeStreetFocus},
        {"officeHouseNumber", &v.officeHouseNumberFocus}, {"doctorBsnr", &v.doctorBsnrFocus},
        {"doctorLanr", &v.doctorLanrFocus}, {"icd10Code", &v.icd10CodeFocus}};
    for (const auto& [key, f] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(f);
    return nullptr;
}

void PrescriptionDetailPage::refresh() {
    m_refresh.ran();
    if (!m_vm || m_vm->isDisposed()) return;
    const auto shown = [this] {
        return std::make_tuple(m_page, m_overview, m_details, m_treatments, m_patientInfo, m_appointments, m_history,
                               m_reports, m_notes, m_completeness, m_gkv);
    };
    const auto before = shown();
    const PrescriptionDetailViewModel& vm = *m_vm;
    const PrescriptionDetailState& s = vm.state();
    const Timestamp now = Clock::now();
    const bool stored = s.stored();
    const Prescription* r = stored ? &s.prescription->prescription : nullptr;
    const bool orphan = r && r->isOrphan();
    const int prescribedCount = toWholeNumber(vm.numberOfAppointmentsController.text());

    // ---- Frame, header, bar and badges
    QVariantMap page;
    page[u"stored"_qs] = stored;
    page[u"orphan"_qs] = orphan;
    page[u"editing"_qs] = s.prescriptionEditMode;
    page[u"title"_qs] = prescriptionPageTitle(s);
    page[u"headerTitle"_qs] = prescriptionHeaderTitle(s.patient->patient, orphan);
    page[u"breadcrumbId"_qs] = m_openedWithId ? u"prescription_"_qs + QString::number(*m_openedWithId) : QString();
    page[u"heroTag"_qs] = m_openedWithId ? u"prescription_"_qs + QString::number(*m_openedWithId) : u"prescription_null"_qs;
    page[u"activeTab"_qs] = vm.activeTab();
    const Patient& patient = s.patient->patient;
    page[u"patient"_qs] = QVariantMap{{u"firstName"_qs, patient.firstName},
                                      {u"lastName"_qs, patient.lastName},
                                      {u"imageUrl"_qs, trimmed(patient.imageUrl)}};
    page[u"insuranceLabel"_qs] = [&] {
        const auto t = insuranceTypeFromDbValue(patient.insuranceType);
        return t ? label(*t) : QString();
    }();
    QVariantList therapists;
    for (const Therapist& t : vm.distinctTherapists())
        therapists << QVariantMap{{u"id"_qs, *t.id}, {u"name"_qs, therapistName(t)},
                                  {u"tooltip"_qs, t.gender == u"male" ? u"Behandelnder Therapeut"_qs
                                                                       : u"Behandelnde Therapeutin"_qs}};
    if (therapists.isEmpty() && s.patient->therapist) {
        const Therapist& t = *s.patient->therapist;
        therapists << QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()}, {u"name"_qs, therapistName(t)},
                                  {u"tooltip"_qs, t.gender == u"male" ? u"Behandelnder Therapeut"_qs
                                                                       : u"Behandelnde Therapeutin"_qs}};
    }
    page[u"therapists"_qs] = therapists;
    page[u"hideTherapists"_qs] = vm.isSingleTherapistPractice;
    if (const auto pill = vm.statusPill())
        page[u"pill"_qs] = QVariantMap{{u"label"_qs, pill->label}, {u"color"_qs, colorText(pill->color)},
                                       {u"icon"_qs, pill->icon}, {u"tooltip"_qs, pill->tooltip.value_or(QString())},
                                       {u"opensInvoice"_qs, pill->opensInvoice}};
    QVariantList actions;
    for (const auto& entry : vm.actionBar(m_fallback.enabled)) {
        if (!entry) {
            actions << QVariant();
            continue;
        }
        actions << QVariantMap{{u"action"_qs, actionName(entry->action)},
                               {u"label"_qs, entry->label},
                               {u"icon"_qs, entry->icon},
                               {u"enabled"_qs, entry->enabled && actionAvailable(entry->action)}};
    }
    page[u"actions"_qs] = actions;
    page[u"overviewBadge"_qs] = vm.overviewBadgeCount();
    const auto withoutReport = appointmentsWithoutReport(s.appointments, now);
    page[u"reportsBadge"_qs] = int(withoutReport.size());
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
    }

    // ---- Which parts the overview shows
    QVariantMap ov;
    ov[u"stored"_qs] = stored;
    ov[u"prescriptionId"_qs] = r && r->id ? QVariant(*r->id) : QVariant();
    ov[u"orphan"_qs] = orphan;
    ov[u"showNoActive"_qs] = !stored && m_fallback.enabled;
    ov[u"showNewHint"_qs] = !stored && !m_fallback.enabled;
    ov[u"isNewFromScan"_qs] = vm.isNewFromScan;
    ov[u"patientName"_qs] = patient.formattedName();
    ov[u"showCarryover"_qs] = s.showScanCarryoverBanner;
    QVariantList warnings;
    if (r) {
        std::vector<Timestamp> starts;
        for (const auto& a : s.appointments) starts.push_back(a.appointment.start);
        warnings = deadlineWarningsForView(deadlineWarningsFor(*r, starts, patient.coPaymentExemptUntil, vm.gkvEnabled, now));
    }
    ov[u"deadlineWarnings"_qs] = warnings;
    const QString scanUrl = r ? trimmed(r->scanImageUrl) : QString();
    const bool pending = vm.pendingScanImage.has_value();
    ov[u"scanUrl"_qs] = scanUrl;
    ov[u"isPdf"_qs] = !pending && scanUrl.toLower().contains(u".pdf");
    ov[u"pendingImage"_qs] = pending ? u"data:image;base64,"_qs + QString::fromLatin1(vm.pendingScanImage->toBase64())
                                     : QString();
    ov[u"showImage"_qs] = !orphan && (!scanUrl.isEmpty() || pending);
    ov[u"showHistory"_qs] = stored && !vm.otherPatientPrescriptions().empty();
    ov[u"showAdmin"_qs] = stored && vm.canDeleteRecords;
    ov[u"isBilled"_qs] = vm.isBilled;
    ov[u"hasAppointments"_qs] = !s.appointments.empty() || !s.canceledAppointments.empty();
    ov[u"prescriptionId"_qs] = r && r->id ? QVariant(*r->id) : QVariant();
    ov[u"showGkvSection"_qs] = vm.showGkvSection();
    // The differences to the patient record, listed while there are any and during their fade-out.
    QVariantList diffs;
    if (r)
        for (const PatientFieldDiff& d : patientDiffs(patient, *r))
            diffs << QVariantMap{{u"key"_qs, d.key},
                                 {u"label"_qs, d.label},
                                 {u"icon"_qs, patientDiffIcon(d.key)},
                                 {u"patientVal"_qs, d.patientVal},
                                 {u"prescriptionVal"_qs, d.prescriptionVal}};
    ov[u"patientDiffs"_qs] = diffs;
    ov[u"showPatientDiffs"_qs] = stored && (!diffs.isEmpty() || vm.isPatientDiffFadingOut);
    if (m_overview != ov) {
        m_overview = ov;
        Q_EMIT overviewChanged();
    }

    // ---- "Rezeptdetails"
    QVariantMap d;
    const auto therapyTypes = vm.availableTherapyTypes();
    d[u"showsTherapyChoice"_qs] = therapyTypes.size() > 1;
    QVariantList therapyOptions;
    for (AppointmentType t : therapyTypes) therapyOptions << option(storedText(t), label(t));
    d[u"therapyTypes"_qs] = therapyOptions;
    d[u"therapyType"_qs] = storedText(s.therapyType.value_or(AppointmentType::physiotherapie));
    d[u"therapyTypeLabel"_qs] = label(s.therapyType.value_or(AppointmentType::physiotherapie));
    QVariantList formOptions;
    for (PrescriptionFormType f : selectablePrescriptionFormTypes(vm.gkvEnabled, s.formType))
        formOptions << option(storedText(f), label(f));
    d[u"formTypes"_qs] = formOptions;
    d[u"formType"_qs] = s.formType ? storedText(*s.formType) : QString();
    d[u"formTypeLabel"_qs] = s.formType ? label(*s.formType) : QString();
    d[u"formHint"_qs] = formHint(s.formType);
    d[u"date"_qs] = dateValue(s.date);
    d[u"dateText"_qs] = dateText(s.date);
    QVariantList insuranceOptions;
    for (InsuranceType t : selectableInsuranceTypes(vm.gkvEnabled, vm.privatePrescriptionsAllowed, s.insuranceType))
        insuranceOptions << option(storedText(t), label(t));
    d[u"insuranceTypes"_qs] = insuranceOptions;
    d[u"insuranceType"_qs] = s.insuranceType ? storedText(*s.insuranceType) : QString();
    d[u"insuranceTypeLabel"_qs] = s.insuranceType ? label(*s.insuranceType) : QString();
    QVariantList insurers;
    insurers << QVariantMap{{u"value"_qs, 0}, {u"label"_qs, u"Nicht zugeordnet"_qs}};
    bool insurerListed = false;
    for (const AccidentInsurer& a : s.accidentInsurers) {
        if (!a.id) continue;
        insurerListed = insurerListed || (s.accidentInsurerId && *s.accidentInsurerId == *a.id);
        const QString city = trimmed(a.city);
        insurers << QVariantMap{{u"value"_qs, *a.id},
                                {u"label"_qs, city.isEmpty() ? a.name : a.name + u" ("_qs + city + u')'}};
    }
    d[u"accidentInsurers"_qs] = insurers;
    d[u"accidentInsurer"_qs] = insurerListed ? *s.accidentInsurerId : 0;
    d[u"showAccidentInsurer"_qs] = s.insuranceType == InsuranceType::professionalAssociation;
    d[u"showAccidentFields"_qs] = s.formType == PrescriptionFormType::professionalAssociation;
    d[u"accidentDate"_qs] = dateValue(s.accidentDate);
    d[u"accidentDateText"_qs] = dateText(s.accidentDate);
    d[u"isFollowUp"_qs] = r && r->isFollowUp;
    d[u"prescribedCount"_qs] = prescribedCount;
    d[u"countTooltip"_qs] = prescribedCount == 0 ? u"Es muss mindestens ein Termin erstellt werden."_qs
                            : prescribedCount > 10 ? u"Ungewöhnlich hohe Zahl an Terminen."_qs
                                                   : QString();
    QVariantList suggestions;
    for (const QString& name : s.insuranceSuggestions) suggestions << name;
    d[u"insuranceSuggestions"_qs] = suggestions;
    QStringList missing;
    if (vm.highlightMissing)
        for (PrescriptionRequiredField field : vm.missingRequiredFields()) missing << enumName(field);
    d[u"missing"_qs] = missing;
    if (m_details != d) {
        m_details = d;
        Q_EMIT detailsChanged();
    }

    // ---- "Behandlungen"
    QVariantMap tr;
    const AppointmentType therapy = s.therapyType.value_or(AppointmentType::physiotherapie);
    QVariantList items;
    for (const Treatment& t : selectableTreatments(treatmentsForTherapyType(s.allTreatments, therapy)))
        if (t.id)
            items << QVariantMap{{u"id"_qs, *t.id}, {u"name"_qs, t.name}, {u"shortName"_qs, trimmed(t.shortName)}};
    tr[u"items"_qs] = items;
    QVariantList selectedIds, rows;
    QStringList summary;
    for (std::size_t i = 0; i < s.selectedTreatments.size(); ++i) {
        const Treatment& t = s.selectedTreatments[i];
        if (t.id) selectedIds << *t.id;
        const QString shortName = trimmed(t.shortName);
        summary << (shortName.isEmpty() ? t.name : shortName);
        qint64 count = 1;
        if (t.id) {
            const auto it = s.selectedTreatmentCounts.find(*t.id);
            if (it != s.selectedTreatmentCounts.end()) count = it->second;
        }
        rows << QVariantMap{{u"key"_qs, u"treatment-count-"_qs + (t.id ? QString::number(*t.id)
                                                                         : u"new-"_qs + QString::number(i))},
                            {u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
                            {u"name"_qs, t.name},
                            {u"shortName"_qs, shortName},
                            {u"count"_qs, count}};
    }
    tr[u"selected"_qs] = selectedIds;
    tr[u"summary"_qs] = summary.join(u", "_qs);
    tr[u"rows"_qs] = rows;
    if (m_treatments != tr) {
        m_treatments = tr;
        Q_EMIT treatmentsChanged();
    }

    // ---- Patient, practice and doctor
    QVariantMap pi;
    pi[u"name"_qs] = QString(vm.firstNameController.text() + u' ' + vm.lastNameController.text()).trimmed();
    pi[u"birthDate"_qs] = dateValue(s.birthDate);
    pi[u"birthDateText"_qs] = dateText(s.birthDate);
    pi[u"address"_qs] = joinedAddress(vm.patientStreetController.text(), vm.patientHouseNumberController.text(),
                                      vm.patientZipCodeController.text(), vm.patientCityController.text());
    pi[u"officeAddress"_qs] = joinedAddress(vm.officeStreetController.text(), vm.officeHouseNumberController.text(),
                                            vm.officeZipCodeController.text(), vm.officeCityController.text());
    pi[u"firstNameSuggestions"_qs] = s.firstNameSuggestion ? QVariantList{*s.firstNameSuggestion} : QVariantList{};
    QVariantList streets;
    for (const Street& st : s.streetSuggestions) streets << st.name;
    pi[u"streetSuggestions"_qs] = streets;
    if (m_patientInfo != pi) {
        m_patientInfo = pi;
        Q_EMIT patientInfoChanged();
    }

    // ---- Appointments section
    QVariantMap ap;
    const bool manuallyBillable = r && r->manuallyBillable;
    const int active = int(s.appointments.size());
    const int toPlan = orphan || manuallyBillable ? 0 : std::clamp(prescribedCount - active, 0, std::max(0, prescribedCount));
    int withoutStatus = 0, missingReports = 0;
    for (const auto& a : s.appointments) {
        if (a.appointment.isPastPlanned()) ++withoutStatus;
        if (appointmentReportMissing(a.appointment, now)) ++missingReports;
    }
    ap[u"title"_qs] = orphan ? u"Termine "_qs + QString::number(active)
                             : u"Termine "_qs + QString::number(active) + u" von "_qs + QString::number(prescribedCount);
    ap[u"total"_qs] = toPlan + withoutStatus + missingReports;
    ap[u"hint"_qs] = appointmentBadgeHint(toPlan, withoutStatus, missingReports);
    ap[u"planLabel"_qs] = !orphan && !manuallyBillable && active < prescribedCount
                              ? (toPlan == 1 ? u"Fehlenden Termin erstellen"_qs : u"Fehlende Termine planen"_qs)
                              : QString();
    ap[u"count"_qs] = active + int(s.canceledAppointments.size());
    // Changes with anything a row shows, so the rows are read again.
    QStringList rowsKey;
    for (const auto* list : {&s.appointments, &s.canceledAppointments})
        for (const auto& a : *list)
            rowsKey << QString::number(a.appointment.id.value_or(0)) + u':' + a.appointment.displayStatusLabel() + u':' +
                           dateTimeText(a.appointment.start) + u':' +
                           (appointmentReportMissing(a.appointment, now) ? u'1' : u'0');
    ap[u"rowsKey"_qs] = rowsKey.join(u'|');
    if (m_appointments != ap) {
        m_appointments = ap;
        Q_EMIT appointmentsChanged();
    }

    // ---- "Weitere Rezepte"
    QVariantMap hi;
    QVariantList historyRows;
    std::set<AppointmentType> types;
    const auto others = vm.otherPatientPrescriptions();
    for (const auto& p : others) types.insert(appointmentTypeFromValue(p.prescription.therapyType.value_or(QString())));
    hi[u"showTypeColumn"_qs] = types.size() > 1;
    for (const auto& p : others) {
        const int planned = int(p.allPlannedAppointments().size());
        const qint64 m = p.prescription.numberOfAppointments.value_or(0);
        QVariantMap row{{u"date"_qs, p.prescription.date ? dateText(p.prescription.date) : u"Rezept ohne Datum"_qs},
                        {u"type"_qs, label(appointmentTypeFromValue(p.prescription.therapyType.value_or(QString())))},
                        {u"count"_qs, appointmentCountText(planned, m)}};
        if (const auto st = resolvePrescriptionStatus(vm.patientPrescriptions, vm.allInvoices, p)) {
            const PrescriptionPill badge = prescriptionStatusBadge(*st, m >= 1 && planned < m);
            row[u"statusLabel"_qs] = badge.label;
            row[u"statusColor"_qs] = colorText(badge.color);
            row[u"statusTooltip"_qs] = badge.tooltip;
        }
        historyRows << row;
    }
    hi[u"rows"_qs] = historyRows;
    if (m_history != hi) {
        m_history = hi;
        Q_EMIT historyChanged();
    }

    // ---- Reports and notes
    std::vector<AppointmentWithDetails> all = s.appointments;
    all.insert(all.end(), s.canceledAppointments.begin(), s.canceledAppointments.end());
    QVariantMap rp = reportsTabValues(all, now);
    if (m_reports != rp) {
        m_reports = rp;
        Q_EMIT reportsChanged();
    }

    QVariantList notes;
    std::vector<AppointmentWithDetails> withNotes;
    for (const auto& a : s.appointments)
        if (!trimmed(a.appointment.note).isEmpty()) withNotes.push_back(a);
    for (const auto& a : sortedAppointmentRows(withNotes, u"date"_qs, true))
        notes << QVariantMap{{u"title"_qs, DateTimeFormatting::formattedWeekdayWithDateTime(
                                               a.appointment.start.toQDateTime().toLocalTime())},
                             {u"note"_qs, trimmed(a.appointment.note)}};
    if (m_notes != notes) {
        m_notes = notes;
        Q_EMIT notesChanged();
    }

    // ---- The completeness card
    QVariantMap cm;
    cm[u"shown"_qs] = stored && !orphan;
    if (stored && !orphan) {
        const CompletenessSummary summary = completenessSummary(vm.completenessInput());
        QVariantList chips;
        for (const CompletenessEntry& e : summary.missing)
            chips << QVariantMap{{u"field"_qs, enumName(e.field)},
                                 {u"label"_qs, e.label},
                                 {u"icon"_qs, e.icon},
                                 {u"tooltip"_qs, requiredFieldChipTooltip(e.field)},
                                 {u"focusTarget"_qs, e.focusTarget}};
        cm[u"complete"_qs] = summary.complete();
        cm[u"ringValue"_qs] = summary.ringValue();
        cm[u"percentText"_qs] = summary.percentText();
        cm[u"missingCount"_qs] = int(summary.missing.size());
        cm[u"total"_qs] = int(summary.entries.size());
        cm[u"chips"_qs] = chips;
        cm[u"offersManual"_qs] = summary.offersManualCompletion(s.prescriptionEditMode);
        cm[u"editing"_qs] = s.prescriptionEditMode;
    }
    if (m_completeness != cm) {
        m_completeness = cm;
        Q_EMIT completenessChanged();
    }

    QVariantMap gkv = gkvSectionValues(vm, now);
    if (m_gkv != gkv) {
        m_gkv = std::move(gkv);
        Q_EMIT gkvChanged();
    }

    if (shown() == before && m_shownEditing == editing() && m_shownEditWarning == editWarning()) return;
    m_shownEditing = editing();
    m_shownEditWarning = editWarning();
    Q_EMIT changed();
}

QVariantList PrescriptionDetailPage::appointmentRows(const QString& key, bool ascending) const {
    QVariantList out;
    if (!m_vm) return out;
    const auto& s = m_vm->state();
    std::vector<AppointmentWithDetails> rows = s.appointments;
    rows.insert(rows.end(), s.canceledAppointments.begin(), s.canceledAppointments.end());
    const Timestamp now = Clock::now();
    for (const auto& a : sortedAppointmentRows(std::move(rows), key, ascending)) out << appointmentRow(a, now);
    return out;
}

// ---- Actions

void PrescriptionDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void PrescriptionDetailPage::firstFrameDrawn() {
    if (m_vm) m_vm->firstFrameDrawn();
}

void PrescriptionDetailPage::setActiveTab(int index) {
    if (m_vm) m_vm->setActiveTab(index);
}

void PrescriptionDetailPage::trigger(const QString& action) {
    if (!m_vm) return;
    if (action == u"edit") m_vm->editPrescription(false);
    else if (action == u"cancelEdit") m_vm->cancelEditPrescription();
    else if (action == u"save") save();
    else if (action == u"bookWithoutPrescription") openPlanner(false);
    else if (action == u"scan") Q_EMIT scanRequested();
    else if (action == u"sendScan") sendScan();
    else if (action == u"markAsBillable") (void)m_vm->markAsBillableAction();
    else if (action == u"cancelAppointments") (void)m_vm->cancelAppointmentsAction();
    else if (action == u"downloadInvoice") (void)m_vm->downloadInvoicePdf();
    else if (action == u"printAppointments") (void)m_vm->printAppointments();
}

namespace {
std::optional<QString> storedOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
}  // namespace

void PrescriptionDetailPage::setGkvCategory(const QString& stored) {
    if (m_vm) m_vm->setGkvPrescriptionCategory(storedOrNone(stored));
}

void PrescriptionDetailPage::setGkvCoPaymentStatus(const QString& stored) {
    if (m_vm) m_vm->setGkvCoPaymentStatus(storedOrNone(stored));
}

void PrescriptionDetailPage::setGkvUrgent(bool urgent) {
    if (m_vm) m_vm->setGkvUrgent(urgent);
}

void PrescriptionDetailPage::setGkvInterruptionMark(const QString& stored) {
    if (m_vm) m_vm->setGkvInterruptionMark(storedOrNone(stored));
}

QString PrescriptionDetailPage::coPaymentAmountError(const QString& amount) const {
    const std::optional<qint64> cents = tryParseEuroToCents(amount);
    return cents && *cents > 0 ? QString() : u"Ungültiger Betrag"_qs;
}

void PrescriptionDetailPage::collectCoPayment(const QString& amount) {
    if (!m_vm) return;
    const std::optional<qint64> cents = tryParseEuroToCents(amount);
    if (!cents || *cents <= 0) {
        m_vm->toast().logBlocked(m_context, u"Ungültiger Betrag — Zuzahlung wurde nicht kassiert."_qs);
        return;
    }
    (void)m_vm->collectCoPayment(*cents);
}

void PrescriptionDetailPage::printCoPaymentReminder() {
    if (!m_vm) return;
    if (const auto expected = m_vm->expectedCoPaymentCents()) (void)m_vm->printCoPaymentReminder(*expected);
}

void PrescriptionDetailPage::addCoPaymentAttempt(const QString& note) {
    if (m_vm) (void)m_vm->addCoPaymentAttempt(note);
}

void PrescriptionDetailPage::printCoPaymentFailedForm() {
    if (!m_vm) return;
    if (const auto expected = m_vm->expectedCoPaymentCents()) (void)m_vm->printCoPaymentFailedForm(*expected);
}

void PrescriptionDetailPage::abortTreatment(const QString& reason) {
    if (m_vm) (void)m_vm->abortTreatment(reason);
}

void PrescriptionDetailPage::revertTreatmentAbort() {
    if (m_vm) (void)m_vm->revertTreatmentAbort();
}

void PrescriptionDetailPage::printBackSide() {
    if (m_vm) (void)m_vm->printBackSideDocumentation();
}

void PrescriptionDetailPage::jumpToField(const QString& name) {
    if (!m_vm) return;
    const auto field = fromNameExact<PrescriptionRequiredField>(name);
    if (!field || m_vm->isBilled) {
        m_vm->editPrescription(true);
        return;
    }
    m_vm->editPrescription(true);
    const QString target = requiredFieldFocusTarget(*field);
    if (target.isEmpty()) return;
    if (auto* f = qobject_cast<FocusRequest*>(focusRequest(target))) f->request(FocusRequest::AfterDelay);
}

void PrescriptionDetailPage::completeManually() {
    if (!m_vm) return;
    const auto missing = m_vm->missingRequiredFields();
    if (missing.empty()) return;
    jumpToField(enumName(missing.front()));
}

void PrescriptionDetailPage::beginScan() {
    m_scanContinuesToBooking = m_vm && !m_vm->state().stored() && m_fallback.enabled;
}

void PrescriptionDetailPage::processScannedImage(const QByteArray& image) { (void)processScannedImageFlow(image); }

QCoro::Task<bool> PrescriptionDetailPage::processScannedImageFlow(QByteArray image) {
    if (!m_vm) co_return false;
    OwnerGuard alive(this, m_alive);
    const bool continueBooking = m_scanContinuesToBooking;
    // Closes the scanner when it is still the top dialog (the user may have closed it meanwhile).
    const auto closeScanner = [] {
        const auto views = DialogHost::shared().openViews();
        if (!views.isEmpty() && views.last() && views.last()->objectName() == u"prescriptionScanner")
            DialogHost::shared().dismissTop();
    };
    const bool ok = co_await m_vm->processPrescriptionImage(std::move(image), m_context, closeScanner);
    if (!alive) co_return ok;
    if (ok && continueBooking && m_context) co_await continueToAppointmentAfterCreate();
    co_return ok;
}

void PrescriptionDetailPage::sendScan() {
    if (m_vm) (void)m_vm->sendPrescriptionScan();
}

void PrescriptionDetailPage::edit() {
    if (m_vm) m_vm->editPrescription(false);
}

void PrescriptionDetailPage::editAndFocus(const QString& name) {
    if (!m_vm) return;
    m_vm->editPrescription(false);
    if (auto* f = qobject_cast<FocusRequest*>(focusRequest(name))) f->request(FocusRequest::AfterDelay);
}

bool PrescriptionDetailPage::escapePressed() {
    if (!m_vm || !m_vm->state().prescriptionEditMode) return false;
    m_vm->cancelEditPrescription();
    return true;
}

void PrescriptionDetailPage::clearDiscardWarning() {
    if (!m_vm) return;
    m_vm->isDiscardDialogOpen = false;
    m_vm->clearDiscardWarning();
}

void PrescriptionDetailPage::confirmDiscard() {
    if (m_vm) m_vm->confirmDiscardUnsavedChanges();
}

void PrescriptionDetailPage::setDate(const QVariant& date) {
    if (m_vm) m_vm->updateDate(timestampFrom(date));
}
void PrescriptionDetailPage::setBirthDate(const QVariant& date) {
    if (m_vm) m_vm->updateBirthDate(timestampFrom(date));
}
void PrescriptionDetailPage::setAccidentDate(const QVariant& date) {
    if (m_vm) m_vm->updateAccidentDate(timestampFrom(date));
}
void PrescriptionDetailPage::setFormType(const QString& stored) {
    if (m_vm) m_vm->setFormType(fromStoredExact<PrescriptionFormType>(stored));
}
void PrescriptionDetailPage::setInsuranceType(const QString& stored) {
    if (m_vm) m_vm->updateInsuranceType(fromStoredExact<InsuranceType>(stored));
}
void PrescriptionDetailPage::setTherapyType(const QString& stored) {
    if (m_vm) m_vm->setTherapyType(fromStoredExact<AppointmentType>(stored));
}
void PrescriptionDetailPage::setAccidentInsurer(qint64 id) {
    if (m_vm) m_vm->updateAccidentInsurer(id == 0 ? std::nullopt : std::optional<qint64>(id));
}
void PrescriptionDetailPage::setFollowUp(bool value) {
    if (m_vm) (void)m_vm->setFollowUp(value);
}

void PrescriptionDetailPage::setTreatments(const QVariantList& ids) {
    if (!m_vm) return;
    std::vector<Treatment> chosen;
    for (const QVariant& v : ids)
        for (const Treatment& t : m_vm->state().allTreatments)
            if (t.id && *t.id == v.toLongLong()) {
                chosen.push_back(t);
                break;
            }
    m_vm->updateTreatments(std::move(chosen));
}

void PrescriptionDetailPage::setTreatmentCount(qint64 treatmentId, qint64 count) {
    if (m_vm) m_vm->updateTreatmentCount(treatmentId, count);
}

void PrescriptionDetailPage::removeTreatment(qint64 treatmentId) {
    if (!m_vm) return;
    std::vector<Treatment> rest;
    for (const Treatment& t : m_vm->state().selectedTreatments)
        if (!t.id || *t.id != treatmentId) rest.push_back(t);
    m_vm->updateTreatments(std::move(rest));
}

void PrescriptionDetailPage::selectName(const QString& name) {
    if (m_vm) m_vm->selectName(name);
}

void PrescriptionDetailPage::selectPatientStreet(const QString& name) {
    if (!m_vm) return;
    const auto& list = m_vm->state().streetSuggestions;
    if (list.empty()) return;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Street& s) { return s.name == name; });
    m_vm->selectPatientStreet(it != list.end() ? *it : list.front());
}

void PrescriptionDetailPage::selectOfficeStreet(const QString& name) {
    if (!m_vm) return;
    const auto& list = m_vm->state().streetSuggestions;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Street& s) { return s.name == name; });
    if (it != list.end()) m_vm->selectOfficeStreet(*it);
}

void PrescriptionDetailPage::save() { (void)saveFlow(); }

QCoro::Task<void> PrescriptionDetailPage::saveFlow() {
    if (!m_vm) co_return;
    OwnerGuard alive(this, m_alive);
    const bool continueBooking = !m_vm->state().stored() && m_fallback.enabled;
    ++m_saves;
    const bool ok = co_await m_vm->savePrescription();
    if (!alive || !ok || !continueBooking || !m_context) co_return;
    co_await continueToAppointmentAfterCreate();
}

QCoro::Task<void> PrescriptionDetailPage::continueToAppointmentAfterCreate() {
    OwnerGuard alive(this, m_alive);
    if (!m_vm || !m_vm->state().prescription || !m_context) co_return;
    if (m_fallback.preSelectedStart && m_ops.bookSlot) {
        const PrescriptionWithDetails saved = *m_vm->state().prescription;
        const bool booked = co_await m_ops.bookSlot(m_context, saved, *m_vm->state().patient, m_fallback.therapistId,
                                                    *m_fallback.preSelectedStart);
        if (!alive) co_return;
        if (booked) {
            if (m_ops.deleteWaitlistEntry) co_await m_ops.deleteWaitlistEntry(m_fallback.waitlistEntryId);
            co_return;
        }
        if (!m_context) co_return;
    }
    openPlanner(true);
}

PrescriptionBookingOps PrescriptionBookingOps::fromRegistry() {
    return {.bookSlot = [](QPointer<QObject> context, PrescriptionWithDetails prescription, PatientWithDetails patient,
                           std::optional<qint64> therapistId, QDateTime start) -> QCoro::Task<bool> {
                co_return co_await createAppointmentForSlot(context, std::nullopt, std::move(prescription),
                                                            std::move(patient), therapistId, std::move(start),
                                                            SlotBookingDependencies::fromRegistry());
            },
            .deleteWaitlistEntry = [](std::optional<qint64> id) -> QCoro::Task<void> {
                auto& registry = ServiceRegistry::instance();
                if (!registry.isReady<UniversalEntityService>() || !registry.isReady<db::WaitlistEntryDao>()) co_return;
                co_await deleteWaitlistEntryAfterBooking(id, registry.get<UniversalEntityService>(),
                                                         registry.get<db::WaitlistEntryDao>(), ToastService::shared(),
                                                         [] { return static_cast<QObject*>(nullptr); });
            }};
}

void PrescriptionDetailPage::openPlanner(bool withPrescription) {
    if (!m_vm || !m_context) return;
    AddAppointmentFinderRouteArgs args{.selectedPatient = *m_vm->state().patient};
    if (withPrescription && m_vm->state().prescription) args.selectedPrescription = *m_vm->state().prescription;
    args.preSelectedStart = m_fallback.preSelectedStart;
    args.preSelectedTherapistId = m_fallback.therapistId;
    args.initialAvailability = m_fallback.initialAvailability;
    args.initialShowWeeks = m_fallback.waitlistWeeks;
    args.autoConfirmFirstSuggestion = m_fallback.waitlistWeeks.has_value();
    args.waitlistEntryId = m_fallback.waitlistEntryId;
    replaceRoute(m_context, routeTo(std::move(args)));
}

void PrescriptionDetailPage::deletePrescription() { (void)deleteFlow(); }

QCoro::Task<void> PrescriptionDetailPage::deleteFlow() {
    if (!m_vm) co_return;
    OwnerGuard alive(this, m_alive);
    const bool ok = co_await m_vm->deletePrescription();
    if (!alive || !ok) co_return;
    closeAfterDelete();
}

void PrescriptionDetailPage::closeAfterDelete() {
    AppRouter* router = m_context ? routerFor(m_context) : nullptr;
    if (!router) return;
    // Two pages back, but never below the router's first page.
    const int pages = std::max(0, std::min(2, router->depth() - 1));
    Q_EMIT closeRequested(pages);
    for (int i = 0; i < pages; ++i) router->pop();
}

void PrescriptionDetailPage::openHistoryPrescription(int index) {
    if (!m_vm || !m_context) return;
    const auto others = m_vm->otherPatientPrescriptions();
    if (index < 0 || index >= int(others.size())) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *m_vm->state().patient,
                                                            .prescriptionWithDetails = others[std::size_t(index)]}));
}

std::optional<AppointmentWithDetails> PrescriptionDetailPage::findAppointment(qint64 id) const {
    if (!m_vm) return std::nullopt;
    for (const auto* list : {&m_vm->state().appointments, &m_vm->state().canceledAppointments})
        for (const auto& a : *list)
            if (a.appointment.id == id) return a;
    return std::nullopt;
}

QVariantMap reportsTabValues(const std::vector<AppointmentWithDetails>& all, const Timestamp& now,
                             const ReportContextLabel& contextLabelFor) {
    const auto parts = [&](const AppointmentWithDetails& a) {
        QStringList out;
        if (contextLabelFor)
            if (const auto label = contextLabelFor(a); label && !label->trimmed().isEmpty()) out << label->trimmed();
        if (!therapistName(a.therapist).isEmpty()) out << therapistName(a.therapist);
        return out;
    };
    const auto describe = [](const AppointmentWithDetails& a) {
        return QVariantMap{{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()},
                           {u"start"_qs, dateTimeText(a.appointment.start)},
                           {u"therapist"_qs, therapistName(a.therapist)}};
    };
    QVariantList missingList, cards;
    for (const auto& a : appointmentsWithoutReport(all, now)) {
        QVariantMap line = describe(a);
        line[u"detail"_qs] = parts(a).join(u" · "_qs);
        missingList << line;
    }
    for (const auto& a : appointmentsWithReport(all)) {
        QVariantMap card = describe(a);
        QStringList subtitle = parts(a);
        if (a.appointment.reportUpdatedAt) subtitle << u"verfasst am "_qs + dateTimeText(*a.appointment.reportUpdatedAt);
        card[u"subtitle"_qs] = subtitle.join(u" · "_qs);
        card[u"report"_qs] = a.appointment.report.value_or(QString());
        cards << card;
    }
    QVariantMap rp;
    rp[u"missing"_qs] = missingList;
    rp[u"cards"_qs] = cards;
    const auto toOpen = reportAppointmentToOpen(all, now);
    rp[u"openId"_qs] = toOpen && toOpen->appointment.id ? QVariant(*toOpen->appointment.id) : QVariant();
    return rp;
}

void PrescriptionDetailPage::setMarkedAppointmentId(std::optional<qint64> id) {
    if (m_markedAppointmentId == id) return;
    m_markedAppointmentId = id;
    Q_EMIT markedAppointmentIdChanged();
}

void PrescriptionDetailPage::openAppointment(qint64 appointmentId) {
    if (m_markedAppointmentId == appointmentId) {
        Q_EMIT markedAppointmentOpened();
        return;
    }
    const auto a = findAppointment(appointmentId);
    if (!a || !m_context) return;
    (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = *a}));
}

void PrescriptionDetailPage::openReport(qint64 appointmentId) {
    if (m_markedAppointmentId) {
        if (*m_markedAppointmentId == appointmentId)
            Q_EMIT markedReportOpened();
        else
            openAppointment(appointmentId);
        return;
    }
    const auto a = findAppointment(appointmentId);
    if (!a || !m_context) return;
    std::optional<QString> previous;
    std::optional<Timestamp> previousStart;
    for (const auto& other : m_vm->state().appointments) {
        if (other.appointment.id == a->appointment.id || !(other.appointment.start < a->appointment.start)) continue;
        if (trimmed(other.appointment.report).isEmpty()) continue;
        if (!previousStart || *previousStart < other.appointment.start) {
            previousStart = other.appointment.start;
            previous = other.appointment.report;
        }
    }
    (void)pushRoute(m_context, routeTo(ReportRouteArgs{.appointmentId = appointmentId,
                                                       .initialReport = a->appointment.report,
                                                       .previousReport = previous,
                                                       .appointmentDate = dateTimeText(a->appointment.start),
                                                       .appointmentStatus = a->appointment.status}));
}

void PrescriptionDetailPage::planMissingAppointments() {
    if (!m_vm || !m_context) return;
    auto& registry = ServiceRegistry::instance();
    if (registry.isReady<TrackingService>())
        registry.get<TrackingService>().setPendingAppointmentSource(u"missing_appointments"_qs);
    AddAppointmentFinderRouteArgs args{.selectedPatient = *m_vm->state().patient};
    if (m_vm->state().prescription) args.selectedPrescription = *m_vm->state().prescription;
    navigate(m_context, routeTo(std::move(args)));
}

void PrescriptionDetailPage::openScanPdf() {
    const QString url = m_overview.value(u"scanUrl"_qs).toString();
    if (url.isEmpty() || !m_context) return;
    (void)pushRoute(m_context, routeTo(PdfViewerRouteArgs{.imageUrl = url, .title = u"Rezept-Scan"_qs}));
}

void PrescriptionDetailPage::openInvoice() {
    if (!m_vm || !m_context || !m_vm->primaryInvoice || !m_vm->primaryInvoice->id) return;
    navigate(m_context, routeTo(InvoiceDetailRouteArgs{.invoiceId = *m_vm->primaryInvoice->id}));
}

void PrescriptionDetailPage::applyPatientDiff(const QString& key) {
    if (m_vm) (void)m_vm->applyPrescriptionFieldToPatient(key);
}

void PrescriptionDetailPage::applyAllPatientDiffs(const QStringList& keys) {
    if (m_vm) (void)m_vm->applyAllPrescriptionFieldsToPatient(keys);
}

void PrescriptionDetailPage::dismissPatientDiff(const QString& key) {
    if (m_vm) (void)m_vm->dismissPrescriptionPatientDiff(key);
}

void PrescriptionDetailPage::dismissAllPatientDiffs(const QStringList& keys) {
    if (m_vm) (void)m_vm->dismissAllPrescriptionPatientDiffs(keys);
}

void PrescriptionDetailPage::openPatient() {
    if (!m_vm || !m_context) return;
    // The patient page shows its first tab, also when it is still open below on another one.
    pendingPatientTabRequest() = 0;
    navigate(m_context, routeTo(PatientDetailRouteArgs{.patientWithDetails = *m_vm->state().patient, .initialTab = 0}));
}

void PrescriptionDetailPage::openTherapist(qint64 therapistId) {
    if (m_context && therapistId > 0) (void)showTherapistDetailById(m_context, therapistId, 0);
}

void PrescriptionDetailPage::dispose() {
    *m_alive = false;
    if (m_vm) m_vm->dispose();
}

}  // namespace halvex
