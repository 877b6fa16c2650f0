// The values the prescription detail page's sections draw, rebuilt from the view model on every change.
// Opening the page and its inputs, its flows (scan, save, delete) and what it opens are the
// prescription_detail_page_*.cpp files beside it.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "core/clock.h"
#include "data/billing/treatment_rules.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/utils/gkv_prescription_deadlines.h"
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_completeness_banner.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page_text.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_gkv_sections.h"
#include "utils/date_time_formatting.h"
#include "utils/possessive_name.h"

#include <QColor>

#include <algorithm>
#include <set>

namespace halvex {

namespace {

// Converts to local time before formatting, as the calendar day can differ: 23:30 UTC is already
// the next day at UTC+1. No timestamp gives empty text.
QString dateText(const std::optional<Timestamp>& t) {
    return t ? DateTimeFormatting::formattedDate(t->toQDateTime().toLocalTime()) : QString();
}
using prescription_page::dateTimeText;
// The same local time as a value instead of text; an absent date becomes an invalid QVariant.
QVariant dateValue(const std::optional<Timestamp>& t) {
    return t ? QVariant(t->toQDateTime().toLocalTime()) : QVariant();
}
// Writes the alpha part first: 0xFF112233 becomes "#ff112233".
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }
using prescription_page::trimmed;
// Trimming removes the joining blank when one of the two names is empty.
QString therapistName(const Therapist& t) { return QString(t.firstName + u' ' + t.lastName).trimmed(); }

QVariantMap option(const QString& value, const QString& label) { return {{u"value"_qs, value}, {u"label"_qs, label}}; }

// Gives nothing for a count below 1, which lets appointmentBadgeHint leave that part out; 1 takes
// the singular, anything above it the plural.
QString hint(int count, const QString& singular, const QString& plural) {
    if (count < 1) return {};
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

// Only forms with special rules have a hint; the others, and a form not chosen yet, give empty
// text.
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

// Turns an action into the text key that goes out with the action bar's entries. The switch has no
// default, so compilers that check enum coverage can point at a newly added action; the return
// after it covers a value outside the enum.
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
    // All ten actions that actionName knows are listed, so at present this disables none of them.
    // An action added later stays disabled until it is listed here too.
    return a == PrescriptionAction::edit || a == PrescriptionAction::save || a == PrescriptionAction::cancelEdit ||
           a == PrescriptionAction::bookWithoutPrescription || a == PrescriptionAction::scan ||
           a == PrescriptionAction::sendScan || a == PrescriptionAction::markAsBillable ||
           a == PrescriptionAction::cancelAppointments || a == PrescriptionAction::downloadInvoice ||
           a == PrescriptionAction::printAppointments;
}

// Besides the display texts the row carries the whole appointment as a variant, so whoever
// receives the row has the record without another lookup. An unsaved appointment has an invalid
// id.
QVariantMap appointmentRow(const AppointmentWithDetails& a, const Timestamp& now) {
    return {{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()},
            {u"start"_qs, dateTimeText(a.appointment.start)},
            {u"canceled"_qs, a.appointment.wasCanceled()},
            {u"statusLabel"_qs, a.appointment.displayStatusLabel()},
            {u"reportMissing"_qs, appointmentReportMissing(a.appointment, now)},
            {u"appointment"_qs, QVariant::fromValue(a)}};
}

// Blank text, "6,5" and numbers too large for int all give 0. A negative number passes through, so
// callers have to cope with one.
int toWholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// The order of the checks matters: a booking without a prescription is named as such before its
// date is looked at, so it never reads as a prescription without a date.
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

// Leaves out empty parts together with their separator: street "Hauptstr.", number "5", no postal
// code and city "Bonn" give "Hauptstr. 5, Bonn", and four empty fields give empty text.
QString joinedAddress(const QString& street, const QString& houseNumber, const QString& zip, const QString& city) {
    QStringList parts;
    const QString first = QString(street.trimmed() + u' ' + houseNumber.trimmed()).trimmed();
    const QString second = QString(zip.trimmed() + u' ' + city.trimmed()).trimmed();
    if (!first.isEmpty()) parts << first;
    if (!second.isEmpty()) parts << second;
    return parts.join(u", "_qs);
}

// Four planned of six prescribed reads "4 von 6"; with no prescribed number it is just "4".
QString appointmentCountText(int planned, qint64 prescribed) {
    return prescribed >= 1 ? QString::number(planned) + u" von "_qs + QString::number(prescribed) : QString::number(planned);
}

// Joins only the counts above zero: 2, 0 and 1 give "2 Termine noch nicht geplant · 1 Termin ohne
// Bericht". All zero gives empty text.
QString appointmentBadgeHint(int toPlan, int withoutStatus, int withoutReport) {
    QStringList hints;
    for (const QString& h : {hint(toPlan, u"Termin noch nicht geplant"_qs, u"Termine noch nicht geplant"_qs),
                             hint(withoutStatus, u"Termin ohne Status"_qs, u"Termine ohne Status"_qs),
                             hint(withoutReport, u"Termin ohne Bericht"_qs, u"Termine ohne Bericht"_qs)})
        if (!h.isEmpty()) hints << h;
    return hints.join(u" · "_qs);
}

// Sorts by the displayed status label for the key "status" and by start time for any other key.
// The list is taken by value, so the caller's order is untouched.
std::vector<AppointmentWithDetails> sortedAppointmentRows(std::vector<AppointmentWithDetails> rows, const QString& key,
                                                          bool ascending) {
    const bool byStatus = key == u"status";
    std::stable_sort(rows.begin(), rows.end(), [&](const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
        // Descending order swaps the operands instead of negating the result. A negated comparison
        // would call equal rows smaller than each other, which std::stable_sort does not allow;
        // swapped, equal rows keep their given order in both directions.
        const auto& x = ascending ? a : b;
        const auto& y = ascending ? b : a;
        if (byStatus) return x.appointment.displayStatusLabel() < y.appointment.displayStatusLabel();
        return x.appointment.start < y.appointment.start;
    });
    return rows;
}

// The appointments whose report is due at the given time, oldest first. Both the reports badge and
// the list in the reports tab use this, so their numbers agree.
std::vector<AppointmentWithDetails> appointmentsWithoutReport(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now) {
    std::vector<AppointmentWithDetails> out;
    for (const auto& a : list)
        if (!a.appointment.deleted && !a.appointment.wasCanceled() && appointmentReportMissing(a.appointment, now))
            out.push_back(a);
    return sortedAppointmentRows(std::move(out), u"date"_qs, true);
}

// Unlike appointmentsWithoutReport this keeps cancelled appointments: a report that was written
// stays readable after a cancellation. A report of blanks only counts as none.
std::vector<AppointmentWithDetails> appointmentsWithReport(const std::vector<AppointmentWithDetails>& list) {
    std::vector<AppointmentWithDetails> out;
    for (const auto& a : list)
        if (!a.appointment.deleted && !trimmed(a.appointment.report).isEmpty()) out.push_back(a);
    return sortedAppointmentRows(std::move(out), u"date"_qs, true);
}

// Picks the appointment a report is most likely written for: the last one, in order of start, that
// has already ended, or the first one if none has. With appointments on Monday, Wednesday and
// Friday, Thursday gives Wednesday's. Deleted and cancelled ones are never picked, and with none
// left the result is empty.
std::optional<AppointmentWithDetails> reportAppointmentToOpen(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now) {
    std::vector<AppointmentWithDetails> visible;
    for (const auto& a : list)
        if (!a.appointment.deleted && !a.appointment.wasCanceled()) visible.push_back(a);
    visible = sortedAppointmentRows(std::move(visible), u"date"_qs, true);
    if (visible.empty()) return std::nullopt;
    std::optional<AppointmentWithDetails> ended;
    // The list is in ascending order and each match overwrites the one before, so the latest ended
    // appointment remains.
    for (const auto& a : visible)
        if (a.appointment.end < now) ended = a;
    return ended ? ended : visible.front();
}

// Builds the reports tab from live and cancelled appointments together; the helper functions sort
// out which of them belong in which list. It reads no page state, so its result depends only on
// its arguments.
QVariantMap reportsTabValues(const std::vector<AppointmentWithDetails>& all, const Timestamp& now,
                             const ReportContextLabel& contextLabelFor) {
    const auto parts = [&](const AppointmentWithDetails& a) {
        QStringList out;
        // The label function is optional, and it may also return nothing or blanks for an
        // appointment; in each case the line starts with the therapist instead.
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
    // Stays an invalid variant when there is no appointment to open or the chosen one has no id.
    rp[u"openId"_qs] = toOpen && toOpen->appointment.id ? QVariant(*toOpen->appointment.id) : QVariant();
    return rp;
}

// Rebuilds every section's values from the view model and compares each with what was last shown.
// A section's signal goes out only when its map differs, so a change in one field does not redraw
// the whole page, and changed() follows at the end if anything differed at all.
void PrescriptionDetailPage::refresh() {
    // Reported before the early return, so a run that finds no view model counts as a run too.
    m_refresh.ran();
    if (!m_vm || m_vm->isDisposed()) return;
    // make_tuple copies the members, which makes the result a snapshot. A tuple of references
    // would follow the updates below, and the comparison at the end would always find them equal.
    const auto shown = [this] {
        return std::make_tuple(m_page, m_overview, m_details, m_treatments, m_patientInfo, m_appointments, m_history,
                               m_reports, m_notes, m_completeness, m_gkv);
    };
    const auto before = shown();
    const PrescriptionDetailViewModel& vm = *m_vm;
    const PrescriptionDetailState& s = vm.state();
    // Taken once, so all sections judge deadlines and missing reports by the same moment.
    const Timestamp now = Clock::now();
    const bool stored = s.stored();
    // Null while the prescription is not stored; each use below checks for that.
    const Prescription* r = stored ? &s.prescription->prescription : nullptr;
    const bool orphan = r && r->isOrphan();
    // Read from the form field and not from the stored prescription, so the counts follow the
    // typing before anything is saved.
    const int prescribedCount = toWholeNumber(vm.numberOfAppointmentsController.text());

    // ---- Frame, header, bar and badges
    QVariantMap page;
    page[u"stored"_qs] = stored;
    page[u"orphan"_qs] = orphan;
    page[u"editing"_qs] = s.prescriptionEditMode;
    page[u"title"_qs] = prescriptionPageTitle(s);
    page[u"headerTitle"_qs] = prescriptionHeaderTitle(s.patient->patient, orphan);
    // Both names depend on the id the page was opened with, for example "prescription_42". Without
    // one the breadcrumb is empty while the hero tag still gets a fixed name.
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
    // While no therapist comes from the view model, the one assigned to the patient is shown. This
    // one may lack an id, which then becomes an invalid variant.
    if (therapists.isEmpty() && s.patient->therapist) {
        const Therapist& t = *s.patient->therapist;
        therapists << QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()}, {u"name"_qs, therapistName(t)},
                                  {u"tooltip"_qs, t.gender == u"male" ? u"Behandelnder Therapeut"_qs
                                                                       : u"Behandelnde Therapeutin"_qs}};
    }
    page[u"therapists"_qs] = therapists;
    page[u"hideTherapists"_qs] = vm.isSingleTherapistPractice;
    // Without a status the key is missing from the map altogether; there is no empty pill.
    if (const auto pill = vm.statusPill())
        page[u"pill"_qs] = QVariantMap{{u"label"_qs, pill->label}, {u"color"_qs, colorText(pill->color)},
                                       {u"icon"_qs, pill->icon}, {u"tooltip"_qs, pill->tooltip.value_or(QString())},
                                       {u"opensInvoice"_qs, pill->opensInvoice}};
    QVariantList actions;
    for (const auto& entry : vm.actionBar(m_fallback.enabled)) {
        // An entry without an action becomes an invalid variant instead of being dropped, so its
        // position in the bar is kept.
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
    // The member is assigned before the signal, because a handler reading the property during the
    // signal must already get the new values. The sections below follow the same order.
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
    }

    // ---- Which parts the overview shows
    QVariantMap ov;
    ov[u"stored"_qs] = stored;
    ov[u"prescriptionId"_qs] = r && r->id ? QVariant(*r->id) : QVariant();
    ov[u"orphan"_qs] = orphan;
    // An unsaved prescription shows exactly one of these two, depending on m_fallback.enabled; a
    // stored one shows neither.
    ov[u"showNoActive"_qs] = !stored && m_fallback.enabled;
    ov[u"showNewHint"_qs] = !stored && !m_fallback.enabled;
    ov[u"isNewFromScan"_qs] = vm.isNewFromScan;
    ov[u"patientName"_qs] = patient.formattedName();
    ov[u"showCarryover"_qs] = s.showScanCarryoverBanner;
    QVariantList warnings;
    if (r) {
        // Only live appointments count towards the deadlines; cancelled ones are held in a
        // separate list and left out.
        std::vector<Timestamp> starts;
        for (const auto& a : s.appointments) starts.push_back(a.appointment.start);
        warnings = deadlineWarningsForView(deadlineWarningsFor(*r, starts, patient.coPaymentExemptUntil, vm.gkvEnabled, now));
    }
    ov[u"deadlineWarnings"_qs] = warnings;
    const QString scanUrl = r ? trimmed(r->scanImageUrl) : QString();
    const bool pending = vm.pendingScanImage.has_value();
    ov[u"scanUrl"_qs] = scanUrl;
    // A freshly scanned image takes precedence over a stored PDF. The extension is searched
    // anywhere in the address, so "scan.pdf?x=1" is recognised as well.
    ov[u"isPdf"_qs] = !pending && scanUrl.toLower().contains(u".pdf");
    // The image exists only in memory at this point, so it is embedded in the value as a base64
    // data URL.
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
    // During the fade-out the section stays visible although the list of differences may already
    // be empty.
    ov[u"showPatientDiffs"_qs] = stored && (!diffs.isEmpty() || vm.isPatientDiffFadingOut);
    if (m_overview != ov) {
        m_overview = ov;
        Q_EMIT overviewChanged();
    }

    // ---- "Rezeptdetails"
    QVariantMap d;
    const auto therapyTypes = vm.availableTherapyTypes();
    // With a single therapy type there is nothing to choose, so the selection is hidden.
    d[u"showsTherapyChoice"_qs] = therapyTypes.size() > 1;
    QVariantList therapyOptions;
    for (AppointmentType t : therapyTypes) therapyOptions << option(storedText(t), label(t));
    d[u"therapyTypes"_qs] = therapyOptions;
    // A therapy type that is not set is displayed as physiotherapie; the treatments below are
    // filtered with the same default, so label and list match.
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
    // The value 0 stands for "no insurer" and is what the selection falls back to.
    insurers << QVariantMap{{u"value"_qs, 0}, {u"label"_qs, u"Nicht zugeordnet"_qs}};
    bool insurerListed = false;
    for (const AccidentInsurer& a : s.accidentInsurers) {
        if (!a.id) continue;
        // Remembers whether the stored insurer is among the choices. If id 7 is stored but no
        // longer in the list, the selection shows 0 instead of a value without an entry.
        insurerListed = insurerListed || (s.accidentInsurerId && *s.accidentInsurerId == *a.id);
        const QString city = trimmed(a.city);
        insurers << QVariantMap{{u"value"_qs, *a.id},
                                {u"label"_qs, city.isEmpty() ? a.name : a.name + u" ("_qs + city + u')'}};
    }
    d[u"accidentInsurers"_qs] = insurers;
    d[u"accidentInsurer"_qs] = insurerListed ? *s.accidentInsurerId : 0;
    // Two separate conditions: the insurer choice depends on who pays, the accident fields on the
    // form used. Either can be shown without the other.
    d[u"showAccidentInsurer"_qs] = s.insuranceType == InsuranceType::professionalAssociation;
    d[u"showAccidentFields"_qs] = s.formType == PrescriptionFormType::professionalAssociation;
    d[u"accidentDate"_qs] = dateValue(s.accidentDate);
    d[u"accidentDateText"_qs] = dateText(s.accidentDate);
    d[u"isFollowUp"_qs] = r && r->isFollowUp;
    d[u"prescribedCount"_qs] = prescribedCount;
    // A count of 0 and one above 10 get a remark, so 10 has none and 11 has one. Text that is not
    // a number was read as 0 and gets the first remark.
    d[u"countTooltip"_qs] = prescribedCount == 0 ? u"Es muss mindestens ein Termin erstellt werden."_qs
                            : prescribedCount > 10 ? u"Ungewöhnlich hohe Zahl an Terminen."_qs
                                                   : QString();
    QVariantList suggestions;
    for (const QString& name : s.insuranceSuggestions) suggestions << name;
    d[u"insuranceSuggestions"_qs] = suggestions;
    QStringList missing;
    // Missing fields are marked only once the view model asks for it; until then the list stays
    // empty even if fields are missing.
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
    // Entries without an id are left out, since the selection refers to treatments by id.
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
        // A selected treatment without a stored count, or without an id to look one up by, counts
        // once.
        qint64 count = 1;
        if (t.id) {
            const auto it = s.selectedTreatmentCounts.find(*t.id);
            if (it != s.selectedTreatmentCounts.end()) count = it->second;
        }
        // The key identifies the row: "treatment-count-12" for a treatment with id 12,
        // "treatment-count-new-0" for an unsaved one in first place. The index keeps several
        // unsaved ones apart.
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
    // Name and addresses come from the form fields, so the summary shows what is being typed and
    // not what was last stored.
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
    // Six prescribed and four active leave 2 to plan; eight active would give -2 and are raised to
    // 0. The upper bound goes through std::max because a typed "-3" would otherwise put it below
    // the lower one, which std::clamp does not allow. Bookings without a prescription and manually
    // billable ones have nothing left to plan.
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
    // The button text is present only while appointments are missing, and its singular matches a
    // toPlan of 1.
    ap[u"planLabel"_qs] = !orphan && !manuallyBillable && active < prescribedCount
                              ? (toPlan == 1 ? u"Fehlenden Termin erstellen"_qs : u"Fehlende Termine planen"_qs)
                              : QString();
    // Cancelled appointments count here because the table lists them too, whereas the title counts
    // live ones only.
    ap[u"count"_qs] = active + int(s.canceledAppointments.size());
    // Changes with anything a row shows, so the rows are read again.
    QStringList rowsKey;
    // The rows themselves are fetched through appointmentRows and are not part of this map. The
    // key makes the comparison below notice a changed status, start or missing report even when
    // all the counts stay the same.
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
    // Collects the distinct therapy types first, as the type column is worth showing only when the
    // other prescriptions differ in it.
    std::set<AppointmentType> types;
    const auto others = vm.otherPatientPrescriptions();
    for (const auto& p : others) types.insert(appointmentTypeFromValue(p.prescription.therapyType.value_or(QString())));
    hi[u"showTypeColumn"_qs] = types.size() > 1;
    for (const auto& p : others) {
        const int planned = int(p.allPlannedAppointments().size());
        // A prescription without a number counts as 0, which shows the bare planned count and
        // keeps it from being treated as not fully planned below.
        const qint64 m = p.prescription.numberOfAppointments.value_or(0);
        QVariantMap row{{u"date"_qs, p.prescription.date ? dateText(p.prescription.date) : u"Rezept ohne Datum"_qs},
                        {u"type"_qs, label(appointmentTypeFromValue(p.prescription.therapyType.value_or(QString())))},
                        {u"count"_qs, appointmentCountText(planned, m)}};
        // Resolved against all prescriptions of the patient and all invoices. Without a result the
        // row has no status keys. The second argument of the badge says that appointments are
        // still missing: true for 4 of 6, false for 6 of 6 or when no number is prescribed.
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
    // Notes are taken from live appointments only, and a note of blanks counts as none.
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
    // For an unsaved prescription or a booking without one the map holds nothing but shown =
    // false, so edits to the form do not signal this card while it is hidden.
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

    // The edit mode and its warning are compared on their own because the snapshot does not hold
    // what these two functions return. If neither they nor any section changed, changed() is not
    // sent.
    if (shown() == before && m_shownEditing == editing() && m_shownEditWarning == editWarning()) return;
    m_shownEditing = editing();
    m_shownEditWarning = editWarning();
    Q_EMIT changed();
}

// Delivers the table rows on demand in the order the table asks for. Live appointments are placed
// before cancelled ones, and as the sort is stable they also come first among rows with equal
// start or status. Without a view model the list is empty.
QVariantList PrescriptionDetailPage::appointmentRows(const QString& key, bool ascending) const {
    QVariantList out;
    if (!m_vm) return out;
    const auto& s = m_vm->state();
    std::vector<AppointmentWithDetails> rows = s.appointments;
    rows.insert(rows.end(), s.canceledAppointments.begin(), s.canceledAppointments.end());
    // One moment for all rows, so the missing-report mark is judged alike throughout the table.
    const Timestamp now = Clock::now();
    for (const auto& a : sortedAppointmentRows(std::move(rows), key, ascending)) out << appointmentRow(a, now);
    return out;
}

}  // namespace halvex
