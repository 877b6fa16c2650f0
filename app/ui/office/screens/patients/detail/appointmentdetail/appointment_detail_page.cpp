#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "core/clock.h"
#include "core/owner_guard.h"
#include "data/billing/money/money_format.h"
#include "data/billing/treatment_rules.h"
#include "data/services/documents/consent_status.h"
#include "data/services/documents/practice_documents.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/theme/screen_shape.h"
#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/date_time_formatting.h"
#include "utils/possessive_name.h"

#include <QQmlEngine>

#include <algorithm>
#include <set>

namespace halvex {

namespace {

constexpr int kIconOverview = 0xE871;
constexpr int kIconPrescription = 0xEF6E;
constexpr int kIconAppointments = 0xE878;
constexpr int kIconReports = 0xE873;
constexpr int kIconComplaints = 0xE84E;
constexpr int kIconHeilpraktiker = 0xF109;
constexpr int kIconMedia = 0xE413;
constexpr int kIconStatus = 0xE3C9;
constexpr int kIconDone = 0xE86C;
constexpr int kIconOpen = 0xE89E;
constexpr int kIconCancel = 0xE614;
constexpr int kIconPrint = 0xE8AD;
constexpr int kIconReport = 0xE745;
constexpr int kIconAdd = 0xE145;
constexpr int kIconView = 0xE8F4;
constexpr int kIconBlock = 0xE03B;
constexpr int kIconItem = 0xE146;
constexpr int kIconPhoto = 0xE412;
constexpr int kIconVideo = 0xE04B;
constexpr int kIconUpload = 0xE2C6;
constexpr int kIconInvoice = 0xE8B0;

QString trimmed(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }
QDateTime local(const Timestamp& t) { return t.toQDateTime().toLocalTime(); }
QString dateTimeText(const Timestamp& t) { return DateTimeFormatting::formattedDateTime(local(t)); }
QString dateText(const std::optional<Timestamp>& t) {
    return t ? DateTimeFormatting::formattedDate(local(*t)) : QString();
}
QString therapistName(const Therapist& t) { return QString(t.firstName.trimmed() + u' ' + t.lastName.trimmed()).trimmed(); }

bool isOrphan(const AppointmentDetailState& s) { return s.prescription() && s.prescription()->prescription.isOrphan(); }
bool hasPrescriptionTab(const AppointmentDetailState& s) { return s.prescription() && s.patientWithDetails(); }
bool hasRealPrescription(const AppointmentDetailState& s) { return hasPrescriptionTab(s) && !isOrphan(s); }

// The orphan tab's badge: its appointments that are not deleted and past planned.
int orphanBadge(const AppointmentDetailState& s) {
    int n = 0;
    for (const Appointment& a : s.prescription()->appointments)
        if (!a.deleted && a.isPastPlanned()) ++n;
    return n;
}

int reportsBadge(const AppointmentDetailViewModel& vm, const Timestamp& now) {
    if (hasRealPrescription(vm.state())) return vm.missingPrescriptionReportCount();
    return int(appointmentsWithoutReport({vm.state().appointment()}, now).size());
}

QVariant actionValue(const std::optional<AppointmentDetailAction>& a) {
    if (!a) return {};
    return QVariantMap{{u"action"_qs, a->action}, {u"label"_qs, a->label}, {u"icon"_qs, a->icon},
                       {u"enabled"_qs, a->enabled}, {u"hint"_qs, a->hint}};
}

QVariantMap button(const QString& action, const QString& label, const QString& style = u"primary"_qs, bool enabled = true) {
    return {{u"action"_qs, action}, {u"label"_qs, label}, {u"style"_qs, style}, {u"enabled"_qs, enabled}};
}

// What a navigator or the route hands the switcher: the appointment and its id.
QVariantMap switchTarget(const AppointmentWithDetails& a) {
    return {{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()}, {u"appointment"_qs, QVariant::fromValue(a)}};
}

// A member of the page handed to QML: the engine must never delete it.
QObject* keptByThePage(QObject* o) {
    if (o) QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

}  // namespace

QString appointmentDetailTabName(AppointmentDetailTab tab) {
    switch (tab) {
    case AppointmentDetailTab::overview: return u"overview"_qs;
    case AppointmentDetailTab::prescription: return u"prescription"_qs;
    case AppointmentDetailTab::reports: return u"reports"_qs;
    case AppointmentDetailTab::complaints: return u"complaints"_qs;
    case AppointmentDetailTab::heilpraktiker: return u"heilpraktiker"_qs;
    case AppointmentDetailTab::media: return u"media"_qs;
    }
    return {};
}

QString appointmentReportText(const AppointmentDetailViewModel& vm) { return vm.reportController.text().trimmed(); }

std::vector<AppointmentDetailTabEntry> appointmentDetailTabs(const AppointmentDetailViewModel& vm, const Timestamp& now) {
    const AppointmentDetailState& s = vm.state();
    std::vector<AppointmentDetailTabEntry> out;
    out.push_back({AppointmentDetailTab::overview, u"Übersicht"_qs, vm.overviewTabBadgeCount()});
    if (hasPrescriptionTab(s)) {
        if (isOrphan(s))
            out.push_back({AppointmentDetailTab::prescription, u"Weitere Termine"_qs, orphanBadge(s)});
        else
            out.push_back({AppointmentDetailTab::prescription, u"Rezept"_qs, 0});
    }
    if (hasRealPrescription(s) || !appointmentReportText(vm).isEmpty())
        out.push_back({AppointmentDetailTab::reports, u"Berichte"_qs, reportsBadge(vm, now)});
    out.push_back({AppointmentDetailTab::complaints, u"Beschwerden"_qs, 0});
    if (s.appointment().appointment.appointmentType() == AppointmentType::heilpraktiker)
        out.push_back({AppointmentDetailTab::heilpraktiker, u"Heilpraktiker"_qs, 0});
    out.push_back({AppointmentDetailTab::media, u"Bilder / Videos"_qs, 0});
    return out;
}

AppointmentDetailBar appointmentDetailBar(const AppointmentDetailViewModel& vm, AppointmentDetailTab tab, bool compact) {
    const AppointmentDetailState& s = vm.state();
    const Appointment& current = s.currentAppointment();
    const QString statusLabel = compact ? u"Status"_qs : u"Status ändern"_qs;
    const AppointmentDetailAction changeStatus{u"changeStatus"_qs, statusLabel, kIconStatus};
    AppointmentDetailBar bar;
    switch (tab) {
    case AppointmentDetailTab::overview:
        if (current.isPastPlanned()) {
            bar.primary = AppointmentDetailAction{u"markCompleted"_qs, u"Als stattgefunden"_qs, kIconDone};
            bar.second = changeStatus;
        } else {
            bar.primary = changeStatus;
        }
        if (vm.canCreateNoShowInvoice()) {
            AppointmentDetailAction a{u"noShowInvoice"_qs, u"Ausfallrechnung"_qs, kIconInvoice};
            if (vm.noShowInvoice) {
                a.enabled = false;
                a.hint = u"Für diesen Termin gibt es bereits eine Ausfallrechnung."_qs;
            } else if (vm.noShowAlreadyBilled()) {
                a.enabled = false;
                a.hint = u"Der Ausfall steht bereits als Position auf einer Rechnung."_qs;
            } else if (!s.appointment().appointment.id) {
                a.enabled = false;
            }
            bar.fourth = a;
        }
        break;
    case AppointmentDetailTab::prescription:
        if (!hasRealPrescription(s)) break;
        bar.primary = AppointmentDetailAction{u"openPrescription"_qs, u"Im Detail öffnen"_qs, kIconOpen};
        if (!vm.futureCancelablePrescriptionAppointments().empty())
            bar.second = AppointmentDetailAction{u"cancelFuture"_qs, u"Termine absagen"_qs, kIconCancel};
        if (!vm.prescriptionAppointments.empty())
            bar.third = AppointmentDetailAction{u"print"_qs, u"Termine drucken"_qs, kIconPrint,
                                                vm.hasPrintablePrescriptionAppointments() &&
                                                    !vm.isPrintingPrescriptionAppointments};
        break;
    case AppointmentDetailTab::reports: {
        const QString label = compact ? u"Bericht"_qs
                              : appointmentReportText(vm).isEmpty() ? u"Bericht erstellen"_qs
                                                                    : u"Bericht bearbeiten"_qs;
        bar.third = AppointmentDetailAction{u"report"_qs, label, kIconReport};
        break;
    }
    case AppointmentDetailTab::complaints: {
        bool open = false;
        for (const Complaint& c : s.complaints()) open = open || !c.isCompleted;
        bar.primary = AppointmentDetailAction{u"complaints"_qs, open ? u"Detailansicht"_qs : u"Erstellen"_qs,
                                              open ? kIconView : kIconAdd, vm.patientId().has_value()};
        break;
    }
    case AppointmentDetailTab::heilpraktiker: {
        // Nothing can be edited over a list that could not be read.
        const bool enabled = !vm.heilpraktikerLoadFailed;
        bar.primary = AppointmentDetailAction{u"serviceBlock"_qs, u"Block übernehmen"_qs, kIconBlock, enabled};
        bar.second = AppointmentDetailAction{u"serviceItem"_qs, u"Einzelposition"_qs, kIconItem, enabled};
        break;
    }
    case AppointmentDetailTab::media: {
        const bool enabled = vm.patientId().has_value() && !vm.isUploadingImage;
        bar.primary = AppointmentDetailAction{u"photo"_qs, u"Fotografieren"_qs, kIconPhoto, enabled};
        bar.second = AppointmentDetailAction{u"video"_qs, u"Filmen"_qs, kIconVideo, enabled};
        bar.third = AppointmentDetailAction{u"upload"_qs, u"Hochladen"_qs, kIconUpload, enabled};
        break;
    }
    }
    return bar;
}

std::optional<QString> previousPrescriptionReport(const AppointmentDetailState& s) {
    if (!s.prescription()) return std::nullopt;
    const Appointment& current = s.currentAppointment();
    const Appointment* latest = nullptr;
    for (const Appointment& a : s.prescription()->appointments) {
        if (a.id == current.id || !(a.start < current.start) || trimmed(a.report).isEmpty()) continue;
        if (!latest || latest->start < a.start) latest = &a;
    }
    return latest ? latest->report : std::nullopt;
}

QString insuranceLabelOf(const std::optional<QString>& stored) {
    const auto t = insuranceTypeFromDbValue(stored);
    return t ? label(*t) : u"-"_qs;
}

// ---- The page

AppointmentDetailPage::AppointmentDetailPage(QObject* parent) : QObject(parent) {}

AppointmentDetailPage::~AppointmentDetailPage() {
    *m_alive = false;
    if (m_vm) m_vm->dispose();
}

QVariant AppointmentDetailPage::routeAppointment(QObject* router, int entryId) const {
    const auto a = routeArgsOf<AppointmentDetailRouteArgs>(router, entryId);
    return a ? QVariant(switchTarget(a->appointment)) : QVariant();
}

void AppointmentDetailPage::openAppointment(const QVariant& appointment) {
    if (!appointment.canConvert<AppointmentWithDetails>()) return;
    open(std::make_unique<AppointmentDetailViewModel>(appointment.value<AppointmentWithDetails>(),
                                                      AppointmentDetailViewModel::registryDependencies()));
}

void AppointmentDetailPage::open(std::unique_ptr<AppointmentDetailViewModel> vm) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    m_prescriptionPage.reset();
    m_prescriptionPageFor.reset();
    const auto rebuild = [this] { m_refresh.request(m_vm.get()); };
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, rebuild);
    connect(m_vm.get(), &AppointmentDetailViewModel::changed, this, rebuild);
    connect(&m_vm->reportController, &TextController::textChanged, this, rebuild);
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
    Q_EMIT prescriptionPageChanged();
}

QObject* AppointmentDetailPage::prescriptionPage() const { return keptByThePage(m_prescriptionPage.get()); }

void AppointmentDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
    if (m_prescriptionPage) m_prescriptionPage->attach(context);
}

void AppointmentDetailPage::setActiveTab(int index) {
    if (m_vm) m_vm->setActiveTab(index);
}

// The prescription tab's own page, made when the tab first has its prescription and patient.
void AppointmentDetailPage::rebuildPrescriptionPage() {
    if (m_prescriptionUsers < 1 || !m_vm) return;
    const AppointmentDetailState& s = m_vm->state();
    if (!hasRealPrescription(s)) return;
    const auto id = s.prescription()->prescription.id;
    if (m_prescriptionPage && m_prescriptionPageFor == id) return;
    auto page = std::make_unique<PrescriptionDetailPage>();
    page->setMarkedAppointmentId(s.appointment().appointment.id);
    auto vm = std::make_unique<PrescriptionDetailViewModel>(*s.patientWithDetails(), *s.prescription(),
                                                            prescriptionViewModelDependencies
                                                                ? prescriptionViewModelDependencies()
                                                                : PrescriptionDetailViewModel::registryDependencies());
    if (prescriptionViewModelPrepared) prescriptionViewModelPrepared(*vm);
    page->open(std::move(vm));
    connect(page.get(), &PrescriptionDetailPage::markedAppointmentOpened, this,
            &AppointmentDetailPage::overviewRequested);
    connect(page.get(), &PrescriptionDetailPage::markedReportOpened, this, [this] { trigger(u"report"_qs); });
    if (m_context) page->attach(m_context);
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    m_prescriptionPage = std::move(page);
    m_prescriptionPageFor = id;
    Q_EMIT prescriptionPageChanged();
}

void AppointmentDetailPage::openPrescriptionTab() {
    ++m_prescriptionUsers;
    rebuildPrescriptionPage();
}

void AppointmentDetailPage::closePrescriptionTab() {
    if (m_prescriptionUsers < 1 || --m_prescriptionUsers > 0) return;
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    // Bindings may still read it while the tab goes away.
    if (m_prescriptionPage) m_prescriptionPage.release()->deleteLater();
    m_prescriptionPageFor.reset();
    Q_EMIT prescriptionPageChanged();
}

void AppointmentDetailPage::refresh() {
    m_refresh.ran();
    if (!m_vm || m_vm->isDisposed()) return;
    const AppointmentDetailViewModel& vm = *m_vm;
    const AppointmentDetailState& s = vm.state();
    const Timestamp now = Clock::now();
    const AppointmentWithDetails& opened = s.appointment();
    const Appointment& base = opened.appointment;
    const Appointment& current = s.currentAppointment();
    const Patient& patient = s.patientWithDetails() ? s.patientWithDetails()->patient : opened.patient;
    const bool deleted = opened.patient.deleted || patient.deleted;
    const bool loaded = s.patientWithDetails().has_value();
    rebuildPrescriptionPage();

    // ---- Frame, header, tabs
    QVariantMap page;
    const QString title = u"Termin "_qs + dateTimeText(base.start);
    page[u"title"_qs] = title;
    page[u"breadcrumbId"_qs] = base.id ? u"appointment_"_qs + QString::number(*base.id) : QString();
    page[u"tabKey"_qs] = u"appointment-"_qs + QString::number(base.id.value_or(0));
    page[u"headerTitle"_qs] =
        possessiveName(QString(patient.firstName.trimmed() + u' ' + patient.lastName.trimmed()).trimmed()) + u" Termin"_qs;
    page[u"patient"_qs] = QVariantMap{{u"firstName"_qs, patient.firstName},
                                      {u"lastName"_qs, patient.lastName},
                                      {u"imageUrl"_qs, trimmed(patient.imageUrl)}};
    const Therapist& therapist = opened.therapist;
    page[u"therapists"_qs] = QVariantList{QVariantMap{
        {u"id"_qs, therapist.id ? QVariant(*therapist.id) : QVariant()},
        {u"name"_qs, therapistName(therapist)},
        {u"tooltip"_qs, therapist.gender == u"male" ? u"Behandelnder Therapeut"_qs : u"Behandelnde Therapeutin"_qs}}};
    page[u"hideTherapists"_qs] = vm.isSingleTherapistPractice;
    page[u"statusAppointment"_qs] = QVariant::fromValue(opened.copyWith({.appointment = current}));
    page[u"patientDeleted"_qs] = deleted;
    // The header shows the opened record's patient until the patient's own record is in; a blocker has none.
    page[u"headerReady"_qs] = loaded || (!base.blocker && opened.patient.id.has_value());
    page[u"backgroundImage"_qs] = appointmentBackgroundImage(patient.gender, therapist.gender);
    QVariantList tabs;
    for (const auto& t : appointmentDetailTabs(vm, now)) {
        static const std::map<AppointmentDetailTab, int> icons{
            {AppointmentDetailTab::overview, kIconOverview},   {AppointmentDetailTab::prescription, kIconPrescription},
            {AppointmentDetailTab::reports, kIconReports},     {AppointmentDetailTab::complaints, kIconComplaints},
            {AppointmentDetailTab::heilpraktiker, kIconHeilpraktiker}, {AppointmentDetailTab::media, kIconMedia}};
        int icon = icons.at(t.kind);
        if (t.kind == AppointmentDetailTab::prescription && isOrphan(s)) icon = kIconAppointments;
        tabs << QVariantMap{{u"kind"_qs, appointmentDetailTabName(t.kind)}, {u"label"_qs, t.label},
                            {u"icon"_qs, icon}, {u"badge"_qs, t.badge}};
    }
    page[u"tabs"_qs] = tabs;
    page[u"activeTab"_qs] = vm.activeTab();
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
    page[u"report"_qs] = QString(vm.reportController.text());
    // Changes with anything the bars show, so that they are read again.
    QStringList barKey;
    for (const AppointmentDetailTab t : {AppointmentDetailTab::overview, AppointmentDetailTab::prescription,
                                         AppointmentDetailTab::reports, AppointmentDetailTab::complaints,
                                         AppointmentDetailTab::heilpraktiker, AppointmentDetailTab::media})
        for (const bool compact : {false, true}) {
            const auto bar = appointmentDetailBar(vm, t, compact);
            for (const auto* a : {&bar.primary, &bar.second, &bar.third, &bar.fourth})
                barKey << (*a ? (*a)->action + u':' + (*a)->label + u':' + ((*a)->enabled ? u'1' : u'0') + (*a)->hint
                              : QString());
        }
    page[u"barKey"_qs] = barKey.join(u'|');
    QVariantList feeItems;
    for (const ServiceBlockItemDraft& d : s.heilpraktikerItems())
        feeItems.push_back(QVariantMap{{u"ziffer"_qs, d.type + u' ' + d.code + (d.isAnalog ? u"a"_qs : QString())},
                                       {u"name"_qs, d.name},
                                       {u"price"_qs, formatPriceListCents(d.priceCents)}});
    page[u"heilpraktiker"_qs] = QVariantMap{{u"loaded"_qs, vm.heilpraktikerLoaded},
                                            {u"failed"_qs, vm.heilpraktikerLoadFailed},
                                            {u"items"_qs, feeItems}};
    if (m_page != page) {
        m_page = page;
        Q_EMIT pageChanged();
    }

    // ---- Overview
    QVariantMap ov;
    const std::optional<PrescriptionWithDetails>& rx = s.prescription();
    const bool orphan = isOrphan(s);
    const bool prescriptionComplete = vm.prescriptionComplete();
    const bool scanMissing = opened.prescriptionIncomplete && !prescriptionComplete;
    const QString reportText = appointmentReportText(vm);
    const bool reportMissing =
        reportText.isEmpty() && (base.isPastPlanned() || base.appointmentStatus() == AppointmentStatus::completed);
    const bool pastPlanned = current.isPastPlanned();
    const bool requestPending = current.appointmentStatus() == AppointmentStatus::requested;
    const bool anamnesisNeeded =
        loaded && (!rx || orphan || (!rx->prescription.anamnesisCompletedAt && !rx->prescription.isFollowUp));
    const bool needsAttention = vm.overviewHintCount() > 0 || scanMissing || anamnesisNeeded || requestPending;
    ov[u"patientDeleted"_qs] = deleted;

    const auto own = [&](int icon) {
        return vm.indicators().showsIndicatorRed(opened, AppointmentIndicator{.icon = icon,
                                                                              .priority = AppointmentIndicatorPriority::critical})
                   ? u"error"_qs
                   : u"teal"_qs;
    };
    const QVariantList requestPair{
        button(u"confirmRequest"_qs, u"Termin bestätigen"_qs, u"primary"_qs, !vm.isProcessingRequest),
        button(u"declineRequest"_qs, u"Ablehnen"_qs, u"error"_qs, !vm.isProcessingRequest)};
    QVariantList hintRows;
    bool requestIndicatorListed = false;
    for (const AppointmentIndicator& i : vm.overviewIndicators()) {
        QVariantList buttons;
        if (i.icon == indicator_icons::kHeldMail) buttons << button(u"openHeldMail"_qs, u"Zur Freigabe"_qs);
        if (i.tooltip == AppointmentWithDetails::kPrescriptionIncompleteText && scanMissing)
            buttons << button(u"scanPrescription"_qs, u"Rezept scannen"_qs);
        if (i.icon == indicator_icons::kRequest) {
            requestIndicatorListed = true;
            if (requestPending) buttons = requestPair;
        }
        const QString tone = i.priority == AppointmentIndicatorPriority::normal ? u"green"_qs
                             : vm.indicators().showsIndicatorRed(opened, i)   ? u"error"_qs
                                                                               : u"teal"_qs;
        hintRows << QVariantMap{{u"kind"_qs, u"indicator"_qs}, {u"icon"_qs, i.icon}, {u"text"_qs, i.tooltip},
                                {u"tone"_qs, tone}, {u"buttons"_qs, buttons}};
    }
    if (pastPlanned)
        hintRows << QVariantMap{{u"kind"_qs, u"pastPlanned"_qs},
                                {u"icon"_qs, indicator_icons::kPastWithoutStatus},
                                {u"text"_qs, u"Der Termin liegt in der Vergangenheit, hat aber noch keinen Status."_qs},
                                {u"tone"_qs, own(indicator_icons::kPastWithoutStatus)},
                                {u"buttons"_qs, QVariantList{button(u"markCompleted"_qs, u"Stattgefunden"_qs),
                                                             button(u"changeStatus"_qs, u"Status ändern"_qs,
                                                                    u"outlined"_qs)}}};
    if (requestPending && !requestIndicatorListed)
        hintRows << QVariantMap{{u"kind"_qs, u"request"_qs}, {u"centered"_qs, true}, {u"buttons"_qs, requestPair}};
    if (reportMissing)
        hintRows << QVariantMap{{u"kind"_qs, u"reportMissing"_qs},
                                {u"icon"_qs, indicator_icons::kReportMissing},
                                {u"text"_qs, u"Für diesen vergangenen Termin fehlt der Bericht."_qs},
                                {u"tone"_qs, own(indicator_icons::kReportMissing)},
                                {u"buttons"_qs, QVariantList{button(u"report"_qs, u"Bericht erstellen"_qs)}}};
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
    for (const Room& r : s.rooms())
        if (r.id && current.roomId && *r.id == *current.roomId) {
            roomLabel = r.name;
            break;
        }
    const QString reason = trimmed(current.statusReason).isEmpty() ? trimmed(base.statusReason) : trimmed(current.statusReason);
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
        int held = 0;
        for (const Appointment& a : rx->appointments)
            if (!a.wasCanceled()) ++held;
        const QString diagnosis = trimmed(rx->prescription.diagnosis);
        ov[u"prescription"_qs] = QVariantMap{
            {u"date"_qs, rx->prescription.date ? dateText(rx->prescription.date) : u"-"_qs},
            {u"count"_qs, QString::number(held) + u" von "_qs + QString::number(rx->prescription.numberOfAppointments.value_or(0))},
            {u"diagnosis"_qs, diagnosis.isEmpty() ? u"-"_qs : diagnosis},
            {u"tappable"_qs, loaded && !deleted}};
    }

    // Treatment card.
    QStringList treatmentNames;
    for (const Treatment& t : opened.treatments) treatmentNames << t.name;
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
        QVariantList consents;
        for (const QStringView kind : {kPrivacyDocumentKind, kConsentDocumentKind}) {
            const QString key = kind.toString();
            const ConsentStatus status = consentStatusFor(key, vm.office, s.officeDocuments(), s.signatures());
            consents << QVariantMap{{u"key"_qs, key},
                                    {u"label"_qs, practiceDocumentTitle(key)},
                                    {u"status"_qs, status == ConsentStatus::signed_   ? u"signed"_qs
                                                   : status == ConsentStatus::outdated ? u"outdated"_qs
                                                                                       : u"unsigned"_qs}};
        }
        ov[u"consent"_qs] = QVariantMap{{u"consents"_qs, consents},
                                        {u"attention"_qs, !vm.isTherapistSession()},
                                        {u"pendingCount"_qs, vm.consentPendingCount()}};
    }
    if (loaded) {
        const auto latest = latestAnamneseData(s.signatures());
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
    if (m_overview != ov) {
        m_overview = ov;
        Q_EMIT overviewChanged();
    }

    // ---- Other appointments of the orphan prescription
    QVariantMap others;
    if (orphan) {
        std::vector<Appointment> rows;
        for (const Appointment& a : rx->appointments)
            if (!a.deleted) rows.push_back(a);
        std::stable_sort(rows.begin(), rows.end(), [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
        QVariantList list;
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
    const bool hasPatient = vm.patientId().has_value();
    images[u"hasPatient"_qs] = hasPatient;
    images[u"loading"_qs] = s.isImagesLoading();
    images[u"uploading"_qs] = vm.isUploadingImage;
    images[u"items"_qs] = items;
    images[u"empty"_qs] = hasPatient && !s.isImagesLoading() && !vm.isUploadingImage && items.isEmpty();
    if (m_images != images) {
        m_images = images;
        Q_EMIT imagesChanged();
    }
}

QVariantList AppointmentDetailPage::actions(const QString& tabKind, bool compact) const {
    if (!m_vm) return {};
    AppointmentDetailTab tab = AppointmentDetailTab::overview;
    for (const auto t : {AppointmentDetailTab::overview, AppointmentDetailTab::prescription, AppointmentDetailTab::reports,
                         AppointmentDetailTab::complaints, AppointmentDetailTab::heilpraktiker, AppointmentDetailTab::media})
        if (appointmentDetailTabName(t) == tabKind) tab = t;
    const auto bar = appointmentDetailBar(*m_vm, tab, compact);
    return {actionValue(bar.primary), actionValue(bar.second), actionValue(bar.third), actionValue(bar.fourth)};
}

QVariant AppointmentDetailPage::neighbour(const QString& which) const {
    if (!m_vm) return {};
    std::optional<AppointmentWithDetails> a;
    if (which == u"dayPrevious") a = m_vm->previousTherapistDayAppointment();
    if (which == u"dayNext") a = m_vm->nextTherapistDayAppointment();
    if (which == u"prescriptionPrevious") a = m_vm->previousPrescriptionAppointment();
    if (which == u"prescriptionNext") a = m_vm->nextPrescriptionAppointment();
    return a ? QVariant(switchTarget(*a)) : QVariant();
}

void AppointmentDetailPage::trigger(const QString& action) {
    if (!m_vm || m_vm->isDisposed()) return;
    AppointmentDetailViewModel& vm = *m_vm;
    const AppointmentDetailState& s = vm.state();
    const AppointmentWithDetails& opened = s.appointment();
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
        if (s.patientWithDetails() && s.prescription())
            navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *s.patientWithDetails(),
                                                                     .prescriptionWithDetails = *s.prescription()}));
    } else if (action == u"complaints") {
        if (!vm.patientId()) return;
        bool open = false;
        for (const Complaint& c : s.complaints()) open = open || !c.isCompleted;
        if (open)
            (void)pushRoute(m_context, routeTo(ComplaintsRouteArgs{.patientId = *vm.patientId()}));
        else
            (void)pushRoute(m_context, routeTo(CreateComplaintRouteArgs{.patientId = *vm.patientId()}));
    } else if (action == u"noShowInvoice") {
        if (opened.appointment.id && !vm.noShowInvoice && !vm.noShowAlreadyBilled())
            (void)pushRoute(m_context, routeTo(InvoiceEditorRouteArgs{.noShowAppointmentId = opened.appointment.id}));
    } else if (action == u"openPatient" || action == u"openPatientPhone") {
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
    const auto images = m_vm->state().patientImages();
    (void)pushRoute(m_context, routeTo(PatientImageViewerRouteArgs{
                                   .patientId = *m_vm->patientId(),
                                   .initialIndex = index,
                                   .initialImages = std::vector<PatientImage>(images.begin(), images.end())}));
}

QmlAnswer* AppointmentDetailPage::saveAnamnese(const QString& answers) {
    return QmlAnswer::of([](OwnerGuard<AppointmentDetailPage> self, QString text) -> QCoro::Task<QVariant> {
        if (!self || !self->m_vm) co_return false;
        Json data = Json::parse(text.toStdString(), nullptr, false);
        if (data.is_discarded()) co_return false;
        co_return co_await self->m_vm->saveAnamneseData(std::move(data));
    }(this, answers));
}

void AppointmentDetailPage::openOtherAppointment(qint64 appointmentId) {
    if (!m_vm || !m_context) return;
    const AppointmentDetailState& s = m_vm->state();
    if (s.appointment().patient.deleted) return;
    if (s.appointment().appointment.id == appointmentId) {
        Q_EMIT overviewRequested();
        return;
    }
    if (!s.prescription()) return;
    for (const Appointment& a : s.prescription()->appointments) {
        if (a.id != appointmentId) continue;
        const AppointmentWithDetails& opened = s.appointment();
        AppointmentWithDetails target;
        target.appointment = a;
        target.patient = opened.patient;
        target.therapist = opened.therapist;
        target.treatments = opened.treatments;
        target.patientHasUnsignedDocuments = opened.patientHasUnsignedDocuments;
        (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = target}));
        return;
    }
}

void AppointmentDetailPage::setHomeVisit(bool value) {
    if (m_vm) (void)m_vm->updateHomeVisit(value);
}

void AppointmentDetailPage::uploadCapturedImage(const QByteArray& bytes) {
    if (m_vm && !bytes.isEmpty()) (void)m_vm->uploadPatientImageFromBytes(bytes);
}

void AppointmentDetailPage::dispose() {
    *m_alive = false;
    if (m_prescriptionPage) m_prescriptionPage->dispose();
    if (m_vm) m_vm->dispose();
}

// ---- Dialogs

QCoro::Task<void> AppointmentDetailPage::changeStatusFlow() {
    if (!m_vm) co_return;
    if (m_vm->prescriptionBilled) {
        m_vm->toast().logInfo(m_context.data(),
                              u"Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    QPointer<AppointmentDetailViewModel> vm = m_vm.get();
    const auto picked = co_await showAppointmentStatusDialog(
        m_vm->state().currentAppointment(), [vm](AppointmentStatus status, std::optional<QString> reason) {
            if (vm && !vm->isDisposed()) (void)vm->changeState(status, std::move(reason));
        });
    if (!alive || !vm || vm->isDisposed()) co_return;
    if (picked) (void)vm->changeState(*picked);
}

QCoro::Task<void> AppointmentDetailPage::typeFlow() {
    if (!m_vm) co_return;
    const AppointmentType current = m_vm->state().currentAppointment().appointmentType();
    QVariantList options;
    for (AppointmentType t : m_vm->availableAppointmentTypes())
        options << QVariantMap{{u"value"_qs, storedText(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, t == current},
                               {u"enabled"_qs, true}};
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentChoiceDialog.qml"_qs,
        {{u"title"_qs, u"Termintyp"_qs}, {u"options"_qs, options}});
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    (void)m_vm->updateType(appointmentTypeFromValue(result->toString()));
}

QCoro::Task<void> AppointmentDetailPage::roomFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    const std::optional<qint64> roomId = m_vm->state().currentAppointment().roomId;
    const auto rooms = std::vector<Room>(m_vm->state().rooms().begin(), m_vm->state().rooms().end());
    const auto hints = co_await m_vm->occupiedRoomHints();
    if (!alive || !m_vm || m_vm->isDisposed() || !m_context) co_return;
    QVariantMap props{{u"title"_qs, u"Raum zuweisen"_qs}, {u"maxListHeight"_qs, 360}};
    if (rooms.empty()) {
        props[u"message"_qs] = u"Es sind noch keine Räume angelegt. Räume können im Menüpunkt \"Räume\" erstellt werden."_qs;
    } else {
        QVariantList options;
        options << QVariantMap{{u"value"_qs, qint64(0)}, {u"label"_qs, u"Kein Raum"_qs},
                               {u"selected"_qs, !roomId.has_value()}, {u"enabled"_qs, true}};
        for (const Room& r : rooms) {
            if (!r.id) continue;
            const bool selected = roomId == r.id;
            const auto hint = hints.find(*r.id);
            const QString hintText = !selected && hint != hints.end() ? hint->second : QString();
            options << QVariantMap{{u"value"_qs, *r.id}, {u"label"_qs, r.name}, {u"selected"_qs, selected},
                                   {u"hint"_qs, hintText}, {u"enabled"_qs, hintText.isEmpty()}};
        }
        props[u"options"_qs] = options;
    }
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentChoiceDialog.qml"_qs, props);
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    const qint64 picked = result->toLongLong();
    (void)m_vm->updateRoom(picked > 0 ? std::optional<qint64>(picked) : std::nullopt);
}

QCoro::Task<void> AppointmentDetailPage::treatmentsFlow() {
    if (!m_vm) co_return;
    const AppointmentDetailState& s = m_vm->state();
    std::vector<Treatment> base;
    if (s.prescription() && !s.prescription()->treatments.empty())
        base = s.prescription()->treatments;
    else
        base = treatmentsForTherapyType(std::vector<Treatment>(s.availableTreatments().begin(), s.availableTreatments().end()),
                                        s.appointment().appointment.appointmentType());
    std::vector<Treatment> options = selectableTreatments(base);
    std::set<qint64> offered;
    for (const Treatment& t : options)
        if (t.id) offered.insert(*t.id);
    QVariantList selected;
    for (const Treatment& t : s.appointment().treatments) {
        if (!t.id) continue;
        selected << *t.id;
        if (!offered.count(*t.id)) {
            options.push_back(t);
            offered.insert(*t.id);
        }
    }
    std::erase_if(options, [](const Treatment& t) { return !t.id; });
    QVariantList rows;
    for (const Treatment& t : options) rows << QVariantMap{{u"id"_qs, *t.id}, {u"name"_qs, t.name}};
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentTreatmentsDialog.qml"_qs,
        {{u"options"_qs, rows}, {u"initialSelection"_qs, selected}});
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    std::set<qint64> chosen;
    for (const QVariant& v : result->toList()) chosen.insert(v.toLongLong());
    std::vector<Treatment> picked;
    for (const Treatment& t : options)
        if (chosen.count(*t.id)) picked.push_back(t);
    (void)m_vm->updateAppointmentTreatments(std::move(picked));
}

QCoro::Task<void> AppointmentDetailPage::noteFlow() {
    if (!m_vm) co_return;
    const QString note = m_vm->state().currentAppointment().note.value_or(QString());
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentNoteDialogContent.qml"_qs,
        {{u"initialNote"_qs, note}});
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    (void)m_vm->updateNote(result->toString());
}

QCoro::Task<void> AppointmentDetailPage::reportFlow() {
    if (!m_vm) co_return;
    AppointmentDetailViewModel& vm = *m_vm;
    if (vm.prescriptionBilled) {
        vm.toast().logInfo(m_context.data(),
                           u"Das Rezept wurde bereits abgerechnet – der Bericht kann nicht mehr bearbeitet werden."_qs);
        co_return;
    }
    const AppointmentDetailState& s = vm.state();
    const Appointment& base = s.appointment().appointment;
    const Appointment& current = s.currentAppointment();
    const std::optional<qint64> id = current.id ? current.id : base.id;
    if (!id || !m_context) co_return;
    const std::optional<PrescriptionWithDetails>& rx = s.prescription();
    ReportRouteArgs args{.appointmentId = *id,
                         .initialReport = current.report ? *current.report : base.report.value_or(QString()),
                         .previousReport = previousPrescriptionReport(s),
                         .prescriptionDate = rx && rx->prescription.date ? std::optional(dateText(rx->prescription.date))
                                                                         : std::nullopt,
                         .appointmentDate = dateTimeText(base.start),
                         .finding = rx ? rx->prescription.diagnosis : std::nullopt,
                         .appointmentStatus = base.status};
    const OwnerGuard alive(this, m_alive);
    const QVariant text = co_await pushRoute(m_context, routeTo(std::move(args)));
    if (!alive || !m_vm || m_vm->isDisposed()) co_return;
    if (text.typeId() == QMetaType::QString) m_vm->reportController.setText(text.toString());
}

QCoro::Task<void> AppointmentDetailPage::cancelFutureFlow() {
    if (!m_vm) co_return;
    const int n = int(m_vm->futureCancelablePrescriptionAppointments().size());
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termine absagen"_qs,
         .message = u"Möchtest du wirklich alle "_qs + QString::number(n) + u" zukünftigen Termine dieses Rezepts absagen?"_qs,
         .confirmLabel = u"Ja, absagen"_qs,
         .destructive = true});
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    (void)m_vm->cancelFuturePrescriptionAppointments();
}

QCoro::Task<void> AppointmentDetailPage::deleteFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termin löschen?"_qs,
         .message = u"Der Termin wird endgültig gelöscht und verschwindet aus Kalender und Rezept. Soll er nur nicht "
                    u"stattfinden, ist \"Status ändern → Abgesagt\" der richtige Weg."_qs,
         .confirmLabel = u"Löschen"_qs,
         .destructive = true});
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    const bool deleted = co_await m_vm->deleteAppointment();
    if (deleted && alive) Q_EMIT closeRequested();
}

QCoro::Task<void> AppointmentDetailPage::detachFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termin vom Rezept lösen?"_qs,
         .message = u"Der Termin wird vom Rezept gelöst und erscheint danach unter \"Termine ohne Rezept\". Das ist nur "
                    u"möglich, solange das Rezept noch nicht abgerechnet ist."_qs,
         .confirmLabel = u"Lösen"_qs,
         .destructive = true});
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    (void)m_vm->detachFromPrescription();
}

QCoro::Task<void> AppointmentDetailPage::questionnaireFlow() {
    if (!m_vm || !m_context || !m_vm->state().patientWithDetails()) co_return;
    const AppointmentDetailState& s = m_vm->state();
    const auto& rx = s.prescription();
    const bool orphan = isOrphan(s);
    const bool needed = !rx || orphan || (!rx->prescription.anamnesisCompletedAt && !rx->prescription.isFollowUp);
    PatientFormOverviewRouteArgs args{.patientWithDetails = *s.patientWithDetails(),
                                      .appointmentType = s.currentAppointment().type,
                                      .prescriptionId = rx ? rx->prescription.id : std::nullopt,
                                      .needsAnamnese = needed};
    const OwnerGuard alive(this, m_alive);
    if (!co_await ensureQuestionnairePin(m_context) || !alive || !m_vm || m_vm->isDisposed() || !m_context) co_return;
    (void)co_await pushRoute(m_context, routeTo(std::move(args)));
    if (!alive || !m_vm || m_vm->isDisposed()) co_return;
    co_await m_vm->refreshSignatures();
}

QCoro::Task<void> AppointmentDetailPage::openHeilpraktikerCatalog() {
    if (!m_vm || m_vm->heilpraktikerLoadFailed) co_return;
    const AppointmentDetailState& s = m_vm->state();
    QStringList present;
    for (const ServiceBlockItemDraft& d : s.heilpraktikerItems()) present << d.key();
    const OwnerGuard alive(this, m_alive);
    const auto catalog = s.heilpraktikerCatalog();
    auto picked = co_await chooseCatalogEntries({catalog.begin(), catalog.end()}, present);
    if (!alive || !m_vm || m_vm->isDisposed() || !picked || picked->empty()) co_return;
    (void)m_vm->addHeilpraktikerCatalogEntries(std::move(*picked));
}

QCoro::Task<void> AppointmentDetailPage::openHeilpraktikerBlockPicker() {
    if (!m_vm || m_vm->heilpraktikerLoadFailed) co_return;
    const auto blocks = m_vm->state().serviceBlocks();
    if (blocks.empty()) {
        m_vm->toast().logInfo(m_context.data(), u"Keine Leistungsblöcke vorhanden. In der Praxis anlegen."_qs);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    const auto picked = co_await chooseServiceBlocks({blocks.begin(), blocks.end()});
    if (!alive || !m_vm || m_vm->isDisposed() || !picked || picked->empty()) co_return;
    std::vector<qint64> ids;
    for (const HeilpraktikerServiceBlock& b : *picked) ids.push_back(*b.id);
    (void)m_vm->addServiceBlocksToAppointment(std::move(ids));
}

QCoro::Task<void> AppointmentDetailPage::editHeilpraktikerItemFlow(int index) {
    if (!m_vm || !m_vm->heilpraktikerEditable()) co_return;
    const auto items = m_vm->state().heilpraktikerItems();
    if (index < 0 || std::size_t(index) >= items.size()) co_return;
    const ServiceBlockItemDraft d = items[std::size_t(index)];
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/HeilpraktikerItemDialog.qml"_qs,
        {{u"item"_qs, QVariantMap{{u"type"_qs, d.type},
                                 {u"code"_qs, d.code},
                                 {u"name"_qs, d.name},
                                 {u"priceCents"_qs, d.priceCents},
                                 {u"isAnalog"_qs, d.isAnalog}}}});
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    const QVariantMap changed = result->toMap();
    co_await m_vm->updateHeilpraktikerItem(index, changed.value(u"isAnalog"_qs).toBool(),
                                           changed.value(u"priceCents"_qs).toLongLong());
}

void AppointmentDetailPage::editHeilpraktikerItem(int index) { (void)editHeilpraktikerItemFlow(index); }

void AppointmentDetailPage::removeHeilpraktikerItem(int index) {
    if (m_vm && m_vm->heilpraktikerEditable()) (void)m_vm->removeHeilpraktikerItem(index);
}

}  // namespace halvex
