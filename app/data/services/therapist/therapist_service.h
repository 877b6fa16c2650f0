#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/utils/therapist_role_usage.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

// The practice's therapists with their details, the single-therapist test, and the writes of a
// therapist's colour and picture. Every screen that shows therapists reads them here.
class TherapistService {
public:
    virtual ~TherapistService() = default;
    // Every therapist that is not deleted, active or not, in table order, with its details; a new value
    // whenever one of the joined local tables changes (paced by the details service). A treatment linked
    // twice is listed twice.
    virtual Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails() = 0;
    // One therapist with its details; none while it is missing or deleted. Its treatments come in
    // catalogue order, each once.
    virtual Stream<std::optional<TherapistWithDetails>> observeTherapistWithDetailsById(qint64 id) = 0;
    // Whether exactly one therapist is not deleted, active or not; only changes are emitted.
    virtual Stream<bool> observeIsSingleTherapistPractice() = 0;

    // The writes answer false instead of throwing, also when the backend refused or could not be reached.
    // `paletteIndex` is an index into the therapist palette.
    virtual QCoro::Task<bool> updateTherapistColor(qint64 therapistId, qint64 paletteIndex) = 0;
    // Stores the picture in the practice's public image folder and links it; a picture that replaced an
    // earlier one removes that one's stored file.
    virtual QCoro::Task<bool> uploadImageFromBytes(qint64 therapistId, QByteArray bytes,
                                                   QString extension = QStringLiteral("png")) = 0;
    // Unlinks the picture and removes its stored file.
    virtual QCoro::Task<bool> removeImage(qint64 therapistId) = 0;
    // Lets the user pick a picture file and uploads it; false when nothing was picked.
    virtual QCoro::Task<bool> pickAndUploadImage(qint64 therapistId) = 0;

    // The only therapist that is not deleted (`active` is not looked at); none for none or several.
    static std::optional<Therapist> soleActiveTherapist(const std::vector<Therapist>& therapists);
    // The active therapists and the one to keep (an inactive therapist still assigned stays
    // selectable), in the given order; `deleted` is not looked at.
    static std::vector<Therapist> selectableTherapists(const std::vector<Therapist>& therapists,
                                                       std::optional<qint64> keepId = std::nullopt);
    // The single-therapist flag over a stream of therapist rows, without repeats.
    static Stream<bool> isSingleTherapistPractice(const Stream<std::vector<Therapist>>& therapists);
};

}  // namespace halvex
