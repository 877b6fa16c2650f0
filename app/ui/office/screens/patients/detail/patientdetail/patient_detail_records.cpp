// The counts behind the tabs' badges (prescriptions, reports, mails, consents), a failed mail sent again
// or ignored, a referral marked contacted, and the questionnaire link with its QR code.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/form_link.h"
#include "data/services/backend/functions_client.h"
#include "data/services/documents/consent_status.h"
#include "data/services/messages/failed_email_retry.h"
#include "data/services/messages/sent_email_ignore.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "ui/shared/views/dialog_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace halvex {

// ---- Referrals

QCoro::Task<void> PatientDetailViewModel::toggleReferralContacted(PatientReferral referral) {
    // The referral comes by value, so the coroutine keeps its own copy while it waits. The new
    // flag is the opposite of that copy, not of the stored row: two calls with the same copy both
    // write the same value.
    if (!referral.id || !m_deps.entities) co_return;
    // Toasts and context are taken before the wait, so the failure branch below reports without
    // touching a member of a view model that may be gone by then.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool ok = false;
    try {
        ok = co_await m_deps.entities->updateFields<PatientReferral>(*referral.id, Json{{"contacted", !referral.contacted}});
    } catch (...) {
        ok = false;
    }
    // A false result and an exception end in the same toast. On success the method announces
    // nothing itself.
    if (!ok) toasts->logError(where, u"Empfehlung konnte nicht gespeichert werden."_qs);
}

// ---- Consents and the questionnaire link

int PatientDetailViewModel::consentPendingCount() const {
    return pendingConsentCount(office, state().officeDocuments(), state().signatures());
}

// Builds a request for the questionnaire link from the patient's state, waits for the link and
// then hands it to a dialog together with a copy action. The parameter hides the member function
// context(), so the toasts here go to the view passed in.
QCoro::Task<void> PatientDetailViewModel::showFormQrCode(QObject* context) {
    const auto& patient = state().patient();
    if (!patient || !patient->patient.id) co_return;
    QPointer<QObject> view(context);
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const AppointmentType type = patient->therapist ? appointmentTypeFromTherapistRoles(patient->therapist->roleList())
                                                    : AppointmentType::physiotherapie;
    // The invoices and prescriptions are copied and evaluated before the first wait, so the
    // request body describes one moment of the state.
    const std::vector<Invoice> invoices(state().invoices().begin(), state().invoices().end());
    const std::vector<PrescriptionWithDetails> prescriptions(state().prescriptions().begin(), state().prescriptions().end());
    const auto active = findActivePrescription(invoices, prescriptions, Clock::now(), type);
    Json body{{"patient_id", *patient->patient.id},
              {"purpose", "questionnaire"},
              {"appointment_type", storedText(type).toStdString()}};
    // The key is left out, rather than sent as null, when there is no active prescription or it
    // has no id yet.
    if (active && active->prescription.id) body["prescription_id"] = *active->prescription.id;
    const std::optional<QString> url = co_await requestFormLink(m_deps.backend, body);
    if (!url) {
        // This branch works with locals alone, which is why it may run before the check that the
        // owner still lives.
        toasts->logError(view.data(), u"Fehler beim Erstellen des Links."_qs);
        co_return;
    }
    // Has to come before m_deps is read again: the view model, the view or its context may have
    // gone during the request, and then no dialog opens.
    if (!alive || !view || !isContextMounted(view.data())) co_return;
    std::function<void(const QString&)> clip = m_deps.copyToClipboard;
    if (!clip)
        clip = [](const QString& text) {
            if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
        };
    const QString link = *url;
    // The dialog may call this long after the coroutine has ended, so it captures values and no
    // this. The view is a QPointer and reads as null once destroyed.
    auto copy = [toasts, view, clip, link] {
        clip(link);
        toasts->logInfo(view.data(), u"Link kopiert."_qs);
    };
    if (m_deps.qrDialog) {
        m_deps.qrDialog(view.data(), link, std::move(copy));
        co_return;
    }
    openFormQrLinkDialog(DialogHost::shared(), link, std::move(copy));
}

// ---- Prescriptions and reports

int PatientDetailViewModel::incompletePrescriptionCount() const {
    // The halvex:: prefix is needed: inside the class the plain name finds this member, which
    // hides the free function of the same name.
    return halvex::incompletePrescriptionCount({state().prescriptions(), state().invoices(), gkvEnabled});
}

int PatientDetailViewModel::missingReportCount() const {
    const std::vector<AppointmentWithDetails> all(state().allAppointments().begin(), state().allAppointments().end());
    return int(appointmentsWithoutReport(all, Clock::now()).size());
}

std::optional<QString> PatientDetailViewModel::reportContextLabelFor(const AppointmentWithDetails& appointment) const {
    return reportContextLabel(state().prescriptions(), appointment);
}

// ---- Mails

int PatientDetailViewModel::failedEmailsCount() const {
    const auto mails = state().sentEmails();
    // Deleted mails are skipped first. The count comes from the state, so it drops when a changed
    // mail arrives there, not when a retry returns.
    return int(std::count_if(mails.begin(), mails.end(),
                             [](const SentEmail& m) { return !m.deleted && isFailedEmailNeedingAction(m); }));
}

QCoro::Task<bool> PatientDetailViewModel::retryFailedEmail(SentEmail mail, QString address) {
    const QString recipient = address.trimmed();
    // An address of blanks, such as "  ", trims to nothing and ends here with false, without a
    // request and without a toast.
    if (!mail.id || recipient.isEmpty() || !m_deps.backend) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // The request keeps using this reference while the coroutine waits, so the backend client has
    // to outlive the call.
    BackendClient& client = *m_deps.backend;
    const FailedEmailRetryAnswer answer = co_await requestFailedEmailRetry(
        [&client](QString name, Json body) { return invokeFunction(client, std::move(name), std::move(body)); },
        *mail.id, recipient);
    if (answer.kind != FailedEmailRetryAnswer::Kind::sent) {
        toasts->logError(view.data(), failedEmailRetryToast(answer));
        co_return false;
    }
    // The page may show another patient by now, or the mail may belong to none. The test for a set
    // patientId matters because two empty optionals would compare equal.
    if (alive && !isDisposed() && mail.patientId && mail.patientId == state().patientId()) {
        // The address goes into the state and into the editor together. With just one of them
        // changed, hasUnsavedChanges would report an edit nobody made.
        PatientWithDetails p = *state().patient();
        p.patient.email = recipient;
        announce(state().copyWith({.patient = p}));
        emailController.setText(recipient);
    }
    toasts->logInfo(view.data(), u"E-Mail wurde erneut versendet."_qs);
    co_return true;
}

QCoro::Task<bool> PatientDetailViewModel::ignoreFailedEmail(SentEmail mail) {
    if (!mail.id || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // The mail is moved into the call and must not be read after this line.
    const bool ok = co_await markSentEmailIgnored(*m_deps.entities, std::move(mail));
    if (!ok) toasts->logError(view.data(), u"E-Mail konnte nicht ignoriert werden."_qs);
    // After the wait no member is touched, so the guard is not consulted; the toast uses locals.
    Q_UNUSED(alive);
    co_return ok;
}

}  // namespace halvex
