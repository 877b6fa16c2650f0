/*
 * Joins the therapist rows with their related rows into live details, and writes a therapist's
 * colour and picture. The list and the single stream draw on the same six related inputs and
 * differ in the join they end in. The list is combined once and shared until the streams beneath
 * it are replaced. The writes change one column through the entity service, and the picture writes
 * order their steps around the stored file, so that the row is switched before an old file goes.
 */
#include "data/services/therapist/therapist_service_impl.h"

#include "core/debug_log.h"
#include "core/share_replay.h"
#include "data/services/backend/stored_image_address.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

namespace halvex {

namespace {

// The related inputs of both joins, in the order the combiners read them: absences, treatment links,
// working hours, treatments, shifts, meetings.
auto therapistDetailInputs(UniversalEntityService& entities, UniversalOneToManyService& children,
                           UniversalAssociationService& links) {
    // Deleted treatments are included so that a link to one still finds its entry; with the live
    // ones alone it would drop out of the therapist's list like a link to a missing treatment.
    return std::tuple{children.observe<TherapistAbsence>(), links.observe<TherapistTreatment>(),
                      children.observe<TherapistWorkingHour>(), entities.observeAllIncludingDeleted<Treatment>(),
                      children.observe<TherapistShift>(), children.observe<TherapistMeeting>()};
}

}  // namespace

Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails(UniversalEntityService& entities,
                                                                       UniversalOneToManyService& children,
                                                                       UniversalAssociationService& links,
                                                                       UniversalDetailsService& details) {
    // The therapists come first and the tuple's values follow as arguments, so the lambda's
    // parameters have to keep the order of `therapistDetailInputs`.
    return details.observeList(
        entities.observe<Therapist>(), therapistDetailInputs(entities, children, links),
        [](const std::vector<Therapist>& therapists, const std::vector<TherapistAbsence>& absences,
           const std::vector<TherapistTreatment>& treatmentLinks, const std::vector<TherapistWorkingHour>& hours,
           const std::vector<Treatment>& catalogue, const std::vector<TherapistShift>& shifts,
           const std::vector<TherapistMeeting>& meetings) -> QCoro::Task<std::vector<TherapistWithDetails>> {
            co_return TherapistWithDetails::join({therapists, absences, treatmentLinks, hours, catalogue, shifts, meetings});
        });
}

Stream<std::vector<TherapistWithDetails>> TherapistServiceImpl::observeTherapistsWithDetails() {
    // The addresses of the seven stream states serve as a key: as long as the sync services hand
    // out the same streams, the addresses match and the shared list stays valid.
    std::vector<const void*> inputs{m_entities.observe<Therapist>().state().get()};
    // The fold pushes in tuple order, which lets the two vectors be compared place by place.
    std::apply([&inputs](const auto&... s) { (inputs.push_back(s.state().get()), ...); },
               therapistDetailInputs(m_entities, m_children, m_links));
    if (m_shared && inputs == m_sharedInputs) return *m_shared;
    // The qualified name is needed: inside the class the plain one finds this member, which takes
    // no arguments, and not the free function.
    m_shared = shareReplay(halvex::observeTherapistsWithDetails(m_entities, m_children, m_links, m_details));
    m_sharedInputs = std::move(inputs);
    return *m_shared;
}

Stream<std::optional<TherapistWithDetails>> TherapistServiceImpl::observeTherapistWithDetailsById(qint64 id) {
    return m_details.observeSingle(
        m_entities.observeById<Therapist>(id), therapistDetailInputs(m_entities, m_children, m_links),
        [](const std::optional<Therapist>& therapist, const std::vector<TherapistAbsence>& absences,
           const std::vector<TherapistTreatment>& treatmentLinks, const std::vector<TherapistWorkingHour>& hours,
           const std::vector<Treatment>& catalogue, const std::vector<TherapistShift>& shifts,
           const std::vector<TherapistMeeting>& meetings) -> QCoro::Task<std::optional<TherapistWithDetails>> {
            // Emits none as a value, so a listener that had details learns that the therapist is
            // gone.
            if (!therapist) co_return std::nullopt;
            // The one therapist is wrapped in a list of its own to fit the inputs the list join
            // takes as well.
            co_return TherapistWithDetails::joinOne({{*therapist}, absences, treatmentLinks, hours, catalogue, shifts, meetings});
        });
}

Stream<bool> TherapistServiceImpl::observeIsSingleTherapistPractice() {
    // Reads the plain rows and not the joined details, so a changed shift or absence does not run
    // the count again.
    return isSingleTherapistPractice(m_entities.observe<Therapist>());
}

QCoro::Task<bool> TherapistServiceImpl::updateTherapistColor(qint64 therapistId, qint64 paletteIndex) {
    const QString id = QString::number(therapistId);
    debugLog(u"🎨 Updating therapist "_qs + id + u" color to index "_qs + QString::number(paletteIndex) + u"..."_qs);
    bool updated = false;
    try {
        // False has two sources, an update that answers false and one that throws; callers cannot
        // tell them apart.
        updated = co_await m_entities.updateFields<Therapist>(therapistId, Json{{"color", paletteIndex}});
    } catch (const std::exception&) {
        debugLog(u"Ändern der Farbe fehlgeschlagen"_qs);
        co_return false;
    }
    debugLog(u"🎨 Updated color for therapist "_qs + id + u": "_qs + (updated ? u"true"_qs : u"false"_qs));
    co_return updated;
}

QCoro::Task<bool> TherapistServiceImpl::uploadImageFromBytes(qint64 therapistId, QByteArray bytes, QString extension) {
    if (!m_images) co_return false;
    // Has to be read before the update, since afterwards the row names the new picture and the old
    // address is lost.
    const std::optional<QString> previous =
        co_await storedImageAddress(m_entities.client(), u"therapist"_qs, therapistId);
    // Uploaded before it is linked, so the row does not name a file that is not stored yet.
    // Without an address the row, and with it the earlier picture, stays as it was.
    const std::optional<QString> address = co_await m_images->upload(std::move(bytes), std::move(extension));
    if (!address) co_return false;
    bool linked = false;
    try {
        // An exception leaves `linked` false, and the old file is then kept because the row may
        // still name it. An address equal to the previous one is spared as well, or the picture
        // just linked would be removed.
        linked = co_await m_entities.updateFields<Therapist>(therapistId, Json{{"image_url", address->toStdString()}});
    } catch (const std::exception& e) {
        debugLog(u"Bild konnte nicht gespeichert werden: "_qs + QString::fromUtf8(e.what()));
    }
    // The replaced picture is no longer shown anywhere: its public file goes once the new one is linked.
    if (linked && previous != address) co_await m_images->removeStored(previous);
    // The answer is that of the link; the result of the cleanup does not enter into it.
    co_return linked;
}

QCoro::Task<bool> TherapistServiceImpl::removeImage(qint64 therapistId) {
    std::optional<QString> previous;
    // The uploader is needed just for the stored file. Without one no address is read, and the
    // link is still cleared below.
    if (m_images) previous = co_await storedImageAddress(m_entities.client(), u"therapist"_qs, therapistId);
    bool removed = false;
    try {
        removed = co_await m_entities.updateFields<Therapist>(therapistId, Json{{"image_url", nullptr}});
    } catch (const std::exception& e) {
        debugLog(u"Bild konnte nicht entfernt werden: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
    // The file goes after the row has let go of it; a failed update keeps both.
    if (removed && m_images) co_await m_images->removeStored(previous);
    co_return removed;
}

QCoro::Task<bool> TherapistServiceImpl::pickAndUploadImage(qint64 therapistId) {
    // Checked here too, so that no picker opens when the picture could not be uploaded.
    if (!m_images) co_return false;
    const std::optional<PickedImage> picked = co_await m_images->pickImage();
    if (!picked) co_return false;
    co_return co_await uploadImageFromBytes(therapistId, picked->bytes, picked->extension);
}

}  // namespace halvex
