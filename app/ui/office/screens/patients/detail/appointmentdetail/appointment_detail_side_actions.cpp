// The appointment detail's side actions: the anamnesis answers, the questionnaire link, the printed
// appointment list and the patient's images.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/services/backend/form_link.h"
#include "data/services/office/office_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_support.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/image/image_file_picker.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace halvex {

using namespace appointment_detail;

// Stores the answers as a patient signature row, first through the entity service and then through
// the signature DAO. The result is true only when both steps went through. Without a patient it
// returns false silently, whereas a missing service skips the block and ends in the error message.
QCoro::Task<bool> AppointmentDetailViewModel::saveAnamneseData(Json answers) {
    if (!m_patientId) co_return false;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    // The id and the service pointers are copied out before the first co_await, because the view
    // model may be destroyed while the coroutine is suspended. After that point its members may be
    // touched only when alive still holds.
    const qint64 patientId = *m_patientId;
    UniversalEntityService* entities = m_deps.entities;
    OfficeService* officeService = m_deps.office;
    db::PatientSignatureDao* dao = m_deps.signatures;
    bool ok = false;
    try {
        if (entities && officeService && dao) {
            const Timestamp now = Clock::now();
            PatientSignature row;
            row.officeId = co_await officeService->getOfficeId();
            row.patientId = patientId;
            row.documentType = u"anamnese"_qs;
            row.documentVersion = u"1.0"_qs;
            row.storagePath = QString();
            row.documentPdfPath = std::nullopt;
            row.proposedData = std::move(answers);
            row.reviewStatus = u"new"_qs;
            row.signedAt = now;
            row.createdAt = now;
            row.deleted = false;
            const std::vector<PatientSignature> stored = co_await entities->addAll(std::vector<PatientSignature>{row});
            if (!stored.empty()) {
                // The DAO gets the row that addAll returned, not the one built above. An empty
                // result leaves ok false.
                co_await dao->insertOrUpdate(stored.front());
                // Only the refresh needs the view model, so a save that finishes after the page
                // has gone still counts as a success.
                if (alive) co_await refreshSignatures();
                ok = true;
            }
        }
    } catch (...) {
        debugLog(u"❌ Anamnesis of patient "_qs + QString::number(patientId) + u" not saved"_qs);
    }
    if (!ok) {
        out.error(u"Fehler beim Speichern der Anamnese."_qs);
        co_return false;
    }
    out.info(u"Anamnese gespeichert."_qs);
    co_return true;
}

// The context parameter hides the method of the same name, so messages and the dialog are tied to
// the caller's object.
QCoro::Task<void> AppointmentDetailViewModel::showFormQrCode(QObject* context) {
    if (!m_patientId) co_return;
    const Reporter out{&toast(), context};
    const OwnerGuard alive(this, m_alive);
    // This reference points into the state, which can change during a co_await, so it is read only
    // while the request body is built.
    const Appointment& base = state().appointment().appointment;
    const Json body{{"patient_id", *m_patientId},
                    {"purpose", "questionnaire"},
                    {"appointment_type", enumEntry(appointmentTypeFromValue(base.type)).stored.toString().toStdString()},
                    {"prescription_id", idOrNull(base.prescriptionId)}};
    const std::optional<QString> url = co_await requestFormLink(m_deps.backend, body);
    if (!url) {
        out.error(u"Fehler beim Erstellen des Links."_qs);
        co_return;
    }
    // The error message needs nothing but out. From here on m_deps is read and a dialog opened, so
    // both the view model and the context must still be there.
    if (!alive || !isContextMounted(out.context.data())) co_return;
    std::function<void(const QString&)> clip = m_deps.copyToClipboard;
    if (!clip)
        clip = [](const QString& text) {
            if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
        };
    const QString link = *url;
    // Captures by value and without this, because the dialog may call it long after the coroutine
    // has ended.
    auto copy = [out, clip, link] {
        clip(link);
        out.info(u"Link kopiert."_qs);
    };
    // A supplied qrDialog takes the place of the shared host's dialog. The return keeps copy from
    // being moved a second time below.
    if (m_deps.qrDialog) {
        m_deps.qrDialog(out.context.data(), link, std::move(copy));
        co_return;
    }
    openFormQrLinkDialog(DialogHost::shared(), link, std::move(copy));
}

// The dialog gets the link as its url property and reaches the copy action under the name
// copyLink. An empty copy function is tolerated and does nothing.
void openFormQrLinkDialog(DialogHost& host, const QString& url, std::function<void()> copy) {
    host.open(u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/DialogFormQrLink.qml"_qs, {{u"url"_qs, url}}, {},
              {{u"copyLink"_qs, [copy = std::move(copy)](const QVariantList&) {
                    if (copy) copy();
                    return QVariant();
                }}});
}

QCoro::Task<void> AppointmentDetailViewModel::printPrescriptionAppointments() {
    if (!state().patientWithDetails() || !state().prescription() || isPrintingPrescriptionAppointments) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    // Set before the first co_await, so that a second call during printing returns at the guard
    // above.
    isPrintingPrescriptionAppointments = true;
    notify();
    // Splits by cancellation alone: of six appointments with two canceled, canceled gets two and
    // planned the other four, including those already held.
    std::vector<AppointmentWithDetails> canceled, planned;
    for (const AppointmentWithDetails& d : prescriptionAppointments)
        (d.appointment.wasCanceled() ? canceled : planned).push_back(d);
    // A copy, so that a state change during printing cannot pull the prescription away.
    const PrescriptionWithDetails prescription = *state().prescription();
    try {
        // Throwing here leads a missing service into the catch below, so the user gets a message
        // and the flag is still reset.
        if (!m_deps.appointmentsPdf) throw std::runtime_error("no print service");
        const bool ok = co_await m_deps.appointmentsPdf->printAppointments(
            std::move(canceled), prescription.prescription.numberOfAppointments.value_or(0), *state().patientWithDetails(),
            std::move(planned), prescription);
        if (ok)
            out.info(u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
        else
            out.error(u"Terminübersicht konnte nicht erstellt werden."_qs);
    } catch (...) {
        out.error(u"Drucken der Termine fehlgeschlagen."_qs);
    }
    if (alive) {
        isPrintingPrescriptionAppointments = false;
        notify();
    }
}

// Picks a file and hands its bytes to uploadPatientImageFromBytes. isUploadingImage must not be
// set here, since that method returns at once when it finds the flag set.
QCoro::Task<void> AppointmentDetailViewModel::uploadPatientImageFromGallery() {
    if (!m_patientId || isUploadingImage) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    std::optional<PickedImageFile> picked;
    if (m_deps.pickImageFile) {
        picked = co_await m_deps.pickImageFile();
    } else if (const std::optional<PickedImage> image = co_await pickImageFile()) {
        picked = PickedImageFile{.bytes = image->bytes};
    }
    // No file picked means the user gets no message; a picked file without readable bytes is
    // reported as an error.
    if (!picked) co_return;
    if (!picked->bytes || picked->bytes->isEmpty()) {
        out.error(u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    co_await uploadPatientImageFromBytes(*picked->bytes);
}

// Uploads one image for the current patient and holds isUploadingImage for the duration. Without a
// patient or image service, or during another upload, it returns without a message.
QCoro::Task<void> AppointmentDetailViewModel::uploadPatientImageFromBytes(QByteArray bytes) {
    if (!m_patientId || isUploadingImage || !m_deps.images) co_return;
    const Reporter out{&toast(), context()};
    const OwnerGuard alive(this, m_alive);
    PatientImageService* images = m_deps.images;
    isUploadingImage = true;
    notify();
    try {
        const std::optional<PatientImage> created = co_await images->createImage(std::move(bytes), *m_patientId);
        if (!created) {
            out.error(u"Bild konnte nicht hochgeladen werden."_qs);
        } else {
            // The list is reloaded before success is reported, so the new image can already be on
            // the page when the message appears.
            if (alive) co_await loadPatientImages();
            out.info(u"Bild hochgeladen."_qs);
        }
    } catch (...) {
        out.error(u"Bild konnte nicht hochgeladen werden."_qs);
    }
    // Reached after success and failure alike, because the catch swallows the exception; otherwise
    // a failed upload would block later ones.
    if (alive) {
        isUploadingImage = false;
        notify();
    }
}

}  // namespace halvex
