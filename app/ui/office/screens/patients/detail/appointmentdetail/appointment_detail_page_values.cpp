// The appointment detail page's plain values for QML: frame, header and tabs, the overview's cards,
// the other appointments and the media, each announced only when it changed.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "core/clock.h"
#include "data/billing/money/money_format.h"
#include "data/services/documents/consent_status.h"
#include "data/services/documents/practice_documents.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page_support.h"
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"
#include "ui/shared/theme/screen_shape.h"
#include "utils/possessive_name.h"

#include <algorithm>
#include <map>

namespace halvex {

using namespace appointment_detail_page;

namespace {

// Plain numbers that QML receives with each tab. The tab kind selects them in refresh(), except
// kIconAppointments, which replaces the prescription icon for an orphan.
constexpr int kIconOverview = 0xE871;
constexpr int kIconPrescription = 0xEF6E;
constexpr int kIconAppointments = 0xE878;
constexpr int kIconReports = 0xE873;
constexpr int kIconComplaints = 0xE84E;
constexpr int kIconHeilpraktiker = 0xF109;
constexpr int kIconMedia = 0xE413;

// The action is a name that trigger() is later called with, such as "report" or "changeStatus", so
// a renamed action has to change in both places.
QVariantMap button(const QString& action, const QString& label, const QString& style = u"primary"_qs, bool enabled = true) {
    return {{u"action"_qs, action}, {u"label"_qs, label}, {u"style"_qs, style}, {u"enabled"_qs, enabled}};
}

}  // namespace

// Builds each group of values from scratch and compares it with the stored one, in the order page,
// overview, other appointments, media. A group that comes out equal sends no signal, so calling
// this often costs work but doesn't disturb QML.
void AppointmentDetailPage::refresh() {
    // Comes before the early return, so the pending refresh is marked as done even when there is
    // no view model to read.
    m_refresh.ran();
    // Without a live view model the last values stay as they are; they are neither cleared nor
    // announced.
    if (!m_vm || m_vm->isDisposed()) return;
    const AppointmentDetailViewModel& vm = *m_vm;
    const AppointmentDetailState& s = vm.state();
    const Timestamp now = Clock::now();
    const AppointmentWithDetails& opened = s.appointment();
    // Two versions of the appointment are used below. The base is the one the page was opened with
    // and gives id, title and times; the current one gives status, type, room and home visit.
    const Appointment& base = opened.appointment;
    const Appointment& current = s.currentAppointment();
    // The patient's own record takes precedence once it is loaded. Header and patient card both
    // read this one reference, so they can't show different patients.
    const Patient& patient = s.patientWithDetails() ? s.patientWithDetails()->patient : opened.patient;
    // One deleted mark is enough, whether in the opened record or in the loaded one. It makes the
    // prescription, patient and other-appointment entries untappable.
    const bool deleted = opened.patient.deleted || patient.deleted;
    const bool loaded = s.patientWithDetails().has_value();
    rebuildPrescriptionPage();

    // ---- Frame, header, tabs
    QVariantMap page;
    const QString title = u"Termin "_qs + dateTimeText(base.start);
    page[u"title"_qs] = title;
    // Without an id the breadcrumb id is empty, while the tab key below falls back to 0. For id 1
    // they are "appointment_1" and "appointment-1".
    page[u"breadcrumbId"_qs] = base.id ? u"appointment_"_qs + QString::number(*base.id) : QString();
    page[u"tabKey"_qs] = u"appointment-"_qs + QString::number(base.id.value_or(0));
    page[u"headerTitle"_qs] =
        possessiveName(QString(patient.firstName.trimmed() + u' ' + patient.lastName.trimmed()).trimmed()) + u" Termin"_qs;
    page[u"patient"_qs] = QVariantMap{{u"firstName"_qs, patient.firstName},
                                      {u"lastName"_qs, patient.lastName},
                                      {u"imageUrl"_qs, trimmed(patient.imageUrl)}};
    const Therapist& therapist = opened.therapist;
    // A list although it holds one therapist. Any gender other than "male", a missing one
    // included, gets the feminine wording.
    page[u"therapists"_qs] = QVariantList{QVariantMap{
        {u"id"_qs, therapist.id ? QVariant(*therapist.id) : QVariant()},
        {u"name"_qs, therapistName(therapist)},
        {u"tooltip"_qs, therapist.gender == u"male" ? u"Behandelnder Therapeut"_qs : u"Behandelnde Therapeutin"_qs}}};
    page[u"hideTherapists"_qs] = vm.isSingleTherapistPractice;
    // Joins the current appointment with the opened patient and therapist, so the receiver gets
    // the latest status in a complete record.
    page[u"statusAppointment"_qs] = QVariant::fromValue(opened.copyWith({.appointment = current}));
    page[u"patientDeleted"_qs] = deleted;
    // The header shows the opened record's patient until the patient's own record is in; a blocker has none.
    page[u"headerReady"_qs] = loaded || (!base.blocker && opened.patient.id.has_value());
    page[u"backgroundImage"_qs] = appointmentBackgroundImage(patient.gender, therapist.gender);
    QVariantList tabs;
    for (const auto& t : appointmentDetailTabs(vm, now)) {
        // Built once, on the first refresh that has a tab. at() throws for a kind without an
        // entry, so a new tab kind needs its icon here.
        static const std::map<AppointmentDetailTab, int> icons{
            {AppointmentDetailTab::overview, kIconOverview},   {AppointmentDetailTab::prescription, kIconPrescription},
            {AppointmentDetailTab::reports, kIconReports},     {AppointmentDetailTab::complaints, kIconComplaints},
            {AppointmentDetailTab::heilpraktiker, kIconHeilpraktiker}, {AppointmentDetailTab::media, kIconMedia}};
        int icon = icons.at(t.kind);
        // The tab kind stays the same for an orphan prescription, whose tab lists further
        // appointments instead; only the icon tells them apart here.
        if (t.kind == AppointmentDetailTab::prescription && isOrphan(s)) icon = kIconAppointments;
        tabs << QVariantMap{{u"kind"_qs, appointmentDetailTabName(t.kind)}, {u"label"_qs, t.label},
                            {u"icon"_qs, icon}, {u"badge"_qs, t.badge}};
    }
    page[u"tabs"_qs] = tabs;
    page[u"activeTab"_qs] = vm.activeTab();
    // Without a label the key is left out altogether, so QML must expect it to be missing. A
    // missing neighbour gets a tooltip saying that this is the first or last appointment.
    if (const auto label = vm.therapistDayLabel()) {
        const auto prev = vm.previousTherapistDayAppointment();
        const auto next = vm.nextTherapistDayAppointment();
        const auto time = [](const AppointmentWithDetails& a) {
            return DateTimeFormatting::formattedTime(local(a.appointment.start));
        };
        page[u"therapistDay"_qs] = QVariantMap{
            {u"label"_qs, *label},
            {u"hasPrevious"_qs, prev.has_value()},
            {u"hasNext"_qs, next.has_value()},
            {u"previousTooltip"_qs, prev ? u"Vorheriger: "_qs + time(*prev) + u" Uhr\nPfeiltaste links"_qs
                                         : u"Erster Termin heute"_qs},
            {u"nextTooltip"_qs, next ? u"Nächster: "_qs + time(*next) + u" Uhr\nPfeiltaste rechts"_qs
                                     : u"Letzter Termin heute"_qs}};
    }
    page[u"reportText"_qs] = appointmentReportText(vm);
    // The controller's text as it stands; the entry above holds what appointmentReportText() makes
    // of the view model, and that one also decides whether a report is missing.
    page[u"report"_qs] = QString(vm.reportController.text());
    // Changes with anything the bars show, so that they are read again.
    QStringList barKey;
    // Covers six tab kinds in two widths with four slots each, so 48 parts. Tabs not shown at the
    // moment are included, which keeps the key's layout the same.
    for (const AppointmentDetailTab t : {AppointmentDetailTab::overview, AppointmentDetailTab::prescription,
                                         AppointmentDetailTab::reports, AppointmentDetailTab::complaints,
                                         AppointmentDetailTab::heilpraktiker, AppointmentDetailTab::media})
        for (const bool compact : {false, true}) {
            const auto bar = appointmentDetailBar(vm, t, compact);
            // A filled slot becomes action, label, 1 or 0 for enabled, and the hint. An empty slot
            // still adds an empty part, so an action that moves from one slot to another changes
            // the key.
            for (const auto* a : {&bar.primary, &bar.second, &bar.third, &bar.fourth})
                barKey << (*a ? (*a)->action + u':' + (*a)->label + u':' + ((*a)->enabled ? u'1' : u'0') + (*a)->hint
                              : QString());
        }
    // Being part of the page map, a changed key makes the map differ and so sends pageChanged,
    // even when nothing else on the page has changed.
    page[u"barKey"_qs] = barKey.join(u'|');
    QVariantList feeItems;
    // Type and code are joined, with an "a" added for an analogue item: type X and code 12 give "X
    // 12a". Prices are stored in cents and formatted here.
    for (const ServiceBlockItemDraft& d : s.heilpraktikerItems())
        feeItems.push_back(QVariantMap{{u"ziffer"_qs, d.type + u' ' + d.code + (d.isAnalog ? u"a"_qs : QString())},
                                       {u"name"_qs, d.name},
                                       {u"price"_qs, formatPriceListCents(d.priceCents)}});
    // Loaded and failed are passed separately, so an empty list can be told from one that has not
    // arrived or could not be read.
    page[u"heilpraktiker"_qs] = QVariantMap{{u"loaded"_qs, vm.heilpraktikerLoaded},
                                            {u"failed"_qs, vm.heilpraktikerLoadFailed},
                                            {u"items"_qs, feeItems}};
    // The new map is stored before the signal goes out, because a handler reads the values back
    // through page(). The other three groups follow the same order.
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
    }

    // ---- Overview
    QVariantMap ov;
    const std::optional<PrescriptionWithDetails>& rx = s.prescription();
    const bool orphan = isOrphan(s);
    const bool prescriptionComplete = vm.prescriptionComplete();
    // The opened record keeps its incomplete mark for as long as the page is open. The view
    // model's check withdraws the hint once the prescription has become complete.
    const bool scanMissing = opened.prescriptionIncomplete && !prescriptionComplete;
    const QString reportText = appointmentReportText(vm);
    // A report is expected for a past appointment that is still planned and for a completed one.
    // With a no-show or a cancellation nothing is missing.
    const bool reportMissing =
        reportText.isEmpty() && (base.isPastPlanned() || base.appointmentStatus() == AppointmentStatus::completed);
    const bool pastPlanned = current.isPastPlanned();
    const bool requestPending = current.appointmentStatus() == AppointmentStatus::requested;
    // Waits for the patient, so the hint doesn't flash up while loading. Without a prescription,
    // or with an orphan, the anamnesis is needed; a real prescription needs it unless it has a
    // completion date or is a follow-up.
    const bool anamnesisNeeded =
        loaded && (!rx || orphan || (!rx->prescription.anamnesisCompletedAt && !rx->prescription.isFollowUp));
    // Wider than the count: a missing scan, a missing anamnesis or an open request calls for
    // attention even when the view model counts zero hints.
    const bool needsAttention = vm.overviewHintCount() > 0 || scanMissing || anamnesisNeeded || requestPending;
    ov[u"patientDeleted"_qs] = deleted;

    // Gives the tone for hint rows that are added here and don't come from the view model's
    // indicators. It asks the same red rule with a critical indicator made from the icon, so both
    // sorts of row are coloured alike.
    const auto own = [&](int icon) {
        return vm.indicators().showsIndicatorRed(opened, AppointmentIndicator{.icon = icon,
                                                                              .priority = AppointmentIndicatorPriority::critical})
                   ? u"error"_qs
                   : u"teal"_qs;
    };
    // Both buttons are disabled while an answer is being processed, so a request can't be
    // confirmed and declined at the same time. The pair is shared by the two places where a
    // request can be shown.
    const QVariantList requestPair{
        button(u"confirmRequest"_qs, u"Termin bestätigen"_qs, u"primary"_qs, !vm.isProcessingRequest),
        button(u"declineRequest"_qs, u"Ablehnen"_qs, u"error"_qs, !vm.isProcessingRequest)};
    QVariantList hintRows;
    // Remembers that an indicator row already stands for the request; otherwise the two buttons
    // would appear a second time below.
    bool requestIndicatorListed = false;
    for (const AppointmentIndicator& i : vm.overviewIndicators()) {
        QVariantList buttons;
        if (i.icon == indicator_icons::kHeldMail) buttons << button(u"openHeldMail"_qs, u"Zur Freigabe"_qs);
        // Recognised by its text and not by its icon, so the indicator must go on using this
        // constant or the scan button disappears.
        if (i.tooltip == AppointmentWithDetails::kPrescriptionIncompleteText && scanMissing)
            buttons << button(u"scanPrescription"_qs, u"Rezept scannen"_qs);
        if (i.icon == indicator_icons::kRequest) {
            requestIndicatorListed = true;
            // Replaces the buttons gathered so far instead of adding to them. Once the request has
            // been answered the row keeps its text but loses the pair.
            if (requestPending) buttons = requestPair;
        }
        // Normal priority is green without asking further. For the others the indicator rule
        // decides between red and teal.
        const QString tone = i.priority == AppointmentIndicatorPriority::normal ? u"green"_qs
                             : vm.indicators().showsIndicatorRed(opened, i)   ? u"error"_qs
                                                                               : u"teal"_qs;
        hintRows << QVariantMap{{u"kind"_qs, u"indicator"_qs}, {u"icon"_qs, i.icon}, {u"text"_qs, i.tooltip},
                                {u"tone"_qs, tone}, {u"buttons"_qs, buttons}};
    }
    // Follows the current appointment, so the row goes away as soon as a status has been set. The
    // rows appear in the order in which they are added here.
    if (pastPlanned)
        hintRows << QVariantMap{{u"kind"_qs, u"pastPlanned"_qs},
                                {u"icon"_qs, indicator_icons::kPastWithoutStatus},
                                {u"text"_qs, u"Der Termin liegt in der Vergangenheit, hat aber noch keinen Status."_qs},
                                {u"tone"_qs, own(indicator_icons::kPastWithoutStatus)},
                                {u"buttons"_qs, QVariantList{button(u"markCompleted"_qs, u"Stattgefunden"_qs),
                                                             button(u"changeStatus"_qs, u"Status ändern"_qs,
                                                                    u"outlined"_qs)}}};
    // The fallback when no indicator lists the open request. This row has no icon, text or tone,
    // just the centred pair of buttons.
    if (requestPending && !requestIndicatorListed)
        hintRows << QVariantMap{{u"kind"_qs, u"request"_qs}, {u"centered"_qs, true}, {u"buttons"_qs, requestPair}};
    if (reportMissing)
        hintRows << QVariantMap{{u"kind"_qs, u"reportMissing"_qs},
                                {u"icon"_qs, indicator_icons::kReportMissing},
                                {u"text"_qs, u"Für diesen vergangenen Termin fehlt der Bericht."_qs},
                                {u"tone"_qs, own(indicator_icons::kReportMissing)},
                                {u"buttons"_qs, QVariantList{button(u"report"_qs, u"Bericht erstellen"_qs)}}};
    // Shares its condition with the anamnesis card further down, which hides its own questionnaire
    // buttons while this row shows them.
    if (anamnesisNeeded)
        hintRows << QVariantMap{{u"kind"_qs, u"anamnesis"_qs},
                                {u"icon"_qs, 0xE0E0},
                                {u"text"_qs, u"Der Anamnesebogen wurde noch nicht ausgefüllt."_qs},
                                {u"tone"_qs, own(0xE0E0)},
                                {u"buttons"_qs, QVariantList{button(u"questionnaire"_qs, u"Fragebogen für Patienten"_qs),
                                                             button(u"qrCode"_qs, u"QR-Code erstellen"_qs)}}};
    ov[u"hints"_qs] = QVariantMap{
        {u"present"_qs, !vm.overviewIndicators().empty() || scanMissing || reportMissing || pastPlanned ||
                            anamnesisNeeded || requestPending},
        {u"needsAttention"_qs, needsAttention},
        {u"count"_qs, vm.overviewHintCount()},
        {u"rows"_qs, hintRows}};

    // Appointment card.
    QString roomLabel = u"Kein Raum"_qs;
    // Both ids must be present before they are compared, since two empty ones would count as
    // equal. A room that isn't in the list leaves "Kein Raum".
    for (const Room& r : s.rooms())
        if (r.id && current.roomId && *r.id == *current.roomId) {
            roomLabel = r.name;
            break;
        }
    // A current reason that is blank after trimming gives way to the one from the opened record.
    const QString reason = trimmed(current.statusReason).isEmpty() ? trimmed(base.statusReason) : trimmed(current.statusReason);
    // An id that is missing, zero or negative is passed as an invalid value, so QML can tell that
    // there is no number to show.
    ov[u"appointment"_qs] = QVariantMap{
        {u"id"_qs, base.id && *base.id > 0 ? QVariant(*base.id) : QVariant()},
        {u"dateTime"_qs, dateTimeText(base.start)},
        {u"duration"_qs, formatDuration(local(base.start), local(base.end))},
        {u"status"_qs, current.displayStatusLabel()},
        {u"typeShown"_qs, vm.typeSelectionAvailable()},
        {u"type"_qs, label(current.appointmentType())},
        {u"roomShown"_qs, s.roomManagementEnabled()},
        {u"room"_qs, roomLabel},
        {u"homeVisitShown"_qs, s.homeVisitsEnabled()},
        {u"homeVisit"_qs, current.homeVisit},
        {u"nextAppointment"_qs, vm.nextAppointment ? dateTimeText(vm.nextAppointment->appointment.start) : QString()},
        {u"reason"_qs, reason}};
    // Like the therapist's day, this key is missing without a label. A neighbour is labelled with
    // its short date; at either end the plain word stands in for it.
    if (const auto label = vm.prescriptionSequenceLabel()) {
        const auto prev = vm.previousPrescriptionAppointment();
        const auto next = vm.nextPrescriptionAppointment();
        const auto shortDate = [](const AppointmentWithDetails& a) {
            return DateTimeFormatting::formattedShortDate(local(a.appointment.start));
        };
        ov[u"sequence"_qs] = QVariantMap{{u"label"_qs, *label},
                                         {u"hasPrevious"_qs, prev.has_value()},
                                         {u"hasNext"_qs, next.has_value()},
                                         {u"previousLabel"_qs, prev ? shortDate(*prev) : u"Vorheriger"_qs},
                                         {u"nextLabel"_qs, next ? shortDate(*next) : u"Nächster"_qs}};
    }

    // Prescription card.
    if (rx && !orphan) {
        // Everything not cancelled counts, so planned appointments and no-shows are included. Six
        // rows with one late cancellation give "5 von 6"; without a prescribed number the second
        // figure is 0.
        int held = 0;
        for (const Appointment& a : rx->appointments)
            if (!a.wasCanceled()) ++held;
        const QString diagnosis = trimmed(rx->prescription.diagnosis);
        // A missing date and a blank diagnosis become a dash. The card can be tapped once the
        // patient is loaded, and not for a deleted patient.
        ov[u"prescription"_qs] = QVariantMap{
            {u"date"_qs, rx->prescription.date ? dateText(rx->prescription.date) : u"-"_qs},
            {u"count"_qs, QString::number(held) + u" von "_qs + QString::number(rx->prescription.numberOfAppointments.value_or(0))},
            {u"diagnosis"_qs, diagnosis.isEmpty() ? u"-"_qs : diagnosis},
            {u"tappable"_qs, loaded && !deleted}};
    }

    // Treatment card.
    QStringList treatmentNames;
    for (const Treatment& t : opened.treatments) treatmentNames << t.name;
    // In a practice with one therapist the name is still passed but marked as not to be shown.
    ov[u"treatment"_qs] = QVariantMap{{u"showTherapist"_qs, !vm.isSingleTherapistPractice},
                                      {u"therapist"_qs, therapistName(therapist)},
                                      {u"treatments"_qs, treatmentNames.join(u", "_qs)}};

    // Patient card.
    ov[u"patient"_qs] = QVariantMap{{u"name"_qs, patient.formattedName()},
                                    {u"phone"_qs, trimmed(patient.phoneNumber)},
                                    {u"birthDate"_qs, patient.birthDate ? dateText(patient.birthDate) : QString()},
                                    {u"insurance"_qs, insuranceLabelOf(patient.insuranceType)},
                                    {u"tappable"_qs, loaded && !deleted},
                                    {u"phoneAddable"_qs, loaded}};

    // Consents and anamnesis.
    if (loaded && vm.consentPendingCount() > 0) {
        // The card exists while at least one consent is pending. It then lists both kinds, so one
        // that is already signed appears beside the one still open.
        QVariantList consents;
        for (const QStringView kind : {kPrivacyDocumentKind, kConsentDocumentKind}) {
            const QString key = kind.toString();
            // The office's documents go into the status together with the signatures, which is
            // what allows a signature to count as outdated and not just as present or missing.
            const ConsentStatus status = consentStatusFor(key, vm.office, s.officeDocuments(), s.signatures());
            consents << QVariantMap{{u"key"_qs, key},
                                    {u"label"_qs, practiceDocumentTitle(key)},
                                    {u"status"_qs, status == ConsentStatus::signed_   ? u"signed"_qs
                                                   : status == ConsentStatus::outdated ? u"outdated"_qs
                                                                                       : u"unsigned"_qs}};
        }
        // In a therapist's session the pending consents are listed without asking for attention.
        ov[u"consent"_qs] = QVariantMap{{u"consents"_qs, consents},
                                        {u"attention"_qs, !vm.isTherapistSession()},
                                        {u"pendingCount"_qs, vm.consentPendingCount()}};
    }
    if (loaded) {
        // The anamnesis data goes to QML as JSON text, and as an empty string when there is none.
        const auto latest = latestAnamneseData(s.signatures());
        // The questionnaire buttons are offered either here or in the hint row above, never in
        // both.
        ov[u"anamnese"_qs] = QVariantMap{{u"dataText"_qs, latest ? QString::fromStdString(latest->dump()) : QString()},
                                         {u"showQuestionnaireActions"_qs, !anamnesisNeeded}};
    }

    // Note and administration.
    const QString note = trimmed(current.note).isEmpty() ? trimmed(base.note) : trimmed(current.note);
    ov[u"note"_qs] = note;
    // The record history has no view yet; the card holds the detach and delete buttons.
    ov[u"admin"_qs] = QVariantMap{{u"present"_qs, vm.canDetachFromPrescription() || vm.canDeleteAppointment()},
                                  {u"detach"_qs, vm.canDetachFromPrescription()},
                                  {u"delete"_qs, vm.canDeleteAppointment()}};
    // Compares finished values, not causes. When a role changes and changes back before the
    // refresh, the delete right comes out the same and no signal is sent.
    if (m_overview != ov) {
        m_overview = ov;
        Q_EMIT overviewChanged();
    }

    // ---- Other appointments of the orphan prescription
    QVariantMap others;
    // An orphan implies that a prescription is present, so rx can be read here without another
    // check. In all other cases the map stays empty, which itself counts as a change if rows were
    // shown before.
    if (orphan) {
        std::vector<Appointment> rows;
        for (const Appointment& a : rx->appointments)
            if (!a.deleted) rows.push_back(a);
        // Sorts a copy by start, since the state is read-only here. Rows with the same start keep
        // the order they have in the prescription.
        std::stable_sort(rows.begin(), rows.end(), [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
        QVariantList list;
        // Cancelled rows stay in the list and are marked. The current mark requires an id, as
        // otherwise a row without one would equal an opened appointment without one. Each row
        // carries a full record with the opened patient and therapist.
        for (const Appointment& a : rows)
            list << QVariantMap{{u"id"_qs, a.id ? QVariant(*a.id) : QVariant()},
                                {u"start"_qs, dateTimeText(a.start)},
                                {u"canceled"_qs, a.wasCanceled()},
                                {u"current"_qs, a.id.has_value() && a.id == base.id},
                                {u"appointment"_qs, QVariant::fromValue(opened.copyWith({.appointment = a}))}};
        others[u"rows"_qs] = list;
        others[u"tappable"_qs] = !deleted;
    }
    if (m_others != others) {
        m_others = others;
        Q_EMIT othersChanged();
    }

    // ---- Media
    QVariantMap images;
    QVariantList items;
    for (const PatientImage& i : s.patientImages())
        items << QVariantMap{{u"url"_qs, trimmed(i.imageUrl)},
                             {u"title"_qs, trimmed(i.title)},
                             {u"isVideo"_qs, i.isVideo()},
                             {u"isDocument"_qs, i.isDocument()}};
    // Without a patient id the media have no owner, and the tab must be able to tell that from a
    // patient without pictures.
    const bool hasPatient = vm.patientId().has_value();
    images[u"hasPatient"_qs] = hasPatient;
    images[u"loading"_qs] = s.isImagesLoading();
    images[u"uploading"_qs] = vm.isUploadingImage;
    images[u"items"_qs] = items;
    // True only when nothing is loading or uploading, so the message for an empty list doesn't
    // appear shortly before the first pictures do.
    images[u"empty"_qs] = hasPatient && !s.isImagesLoading() && !vm.isUploadingImage && items.isEmpty();
    if (m_images != images) {
        m_images = images;
        Q_EMIT imagesChanged();
    }
}

}  // namespace halvex
