// The patient's profile picture: picked or photographed, uploaded, shown at once, and removed.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/services/patient/patient_service.h"
#include "ui/shared/views/image/image_file_picker.h"

namespace halvex {

// ---- Profile picture

QCoro::Task<void> PatientDetailViewModel::pickAndUploadAvatarFromGallery() {
    // Taken before the picker opens: the upload goes to this patient, whatever the state holds
    // once a picture is chosen.
    const auto id = state().patientId();
    if (!id) co_return;
    // The view model may be destroyed while the picker is open. The guard, the toasts and the
    // context are therefore taken before the first co_await, and members are touched again only
    // after `alive` was checked.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::optional<QByteArray> bytes;
    if (m_deps.pickImage) {
        bytes = co_await m_deps.pickImage();
    } else {
        const auto picked = co_await pickImageFile();
        if (picked) bytes = picked->bytes;
    }
    // No bytes at all ends silently; an empty array counts as an unreadable file and is reported.
    if (!bytes) co_return;
    if (bytes->isEmpty()) {
        toasts->logError(where, u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    co_await uploadAvatarBytes(*id, *bytes);
}

QCoro::Task<void> PatientDetailViewModel::uploadAvatarFromBytes(QByteArray bytes) {
    const auto id = state().patientId();
    if (!id) co_return;
    co_await uploadAvatarBytes(*id, std::move(bytes));
}

QCoro::Task<void> PatientDetailViewModel::uploadAvatarBytes(qint64 patientId, QByteArray bytes) {
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::optional<QString> address;
    // Without a patient service the address stays empty and takes the same path as a failed
    // upload.
    if (m_deps.patients) address = co_await m_deps.patients->uploadAvatar(bytes, patientId);
    if (!address) {
        toasts->logError(where, u"Profilbild konnte nicht hochgeladen werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    // Set before the state is announced, so that listeners find the new bytes and the new address
    // together.
    avatarBytes = bytes;
    applyAvatarUrlLocally(address);
    toasts->logInfo(where, u"Profilbild aktualisiert."_qs);
}

// Changes only the copy of the patient in the state, without a request. A missing address becomes
// an empty text.
void PatientDetailViewModel::applyAvatarUrlLocally(std::optional<QString> address) {
    if (!state().patient()) return;
    PatientWithDetails p = *state().patient();
    p.patient.imageUrl = address.value_or(QString());
    announce(state().copyWith({.patient = p}));
}

QCoro::Task<void> PatientDetailViewModel::removeAvatar() {
    const auto id = state().patientId();
    if (!id) co_return;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // A missing service counts as a failure, and the bytes and the address stay as they were.
    const bool ok = m_deps.patients && co_await m_deps.patients->removeAvatar(*id);
    if (!ok) {
        toasts->logError(where, u"Profilbild konnte nicht gelöscht werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    avatarBytes.reset();
    applyAvatarUrlLocally(std::nullopt);
    toasts->logInfo(where, u"Profilbild gelöscht."_qs);
}

}  // namespace halvex
