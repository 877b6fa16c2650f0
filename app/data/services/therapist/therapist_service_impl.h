#pragma once

#include "data/services/therapist/therapist_service.h"

#include <optional>
#include <vector>

namespace halvex {

class OfficeImageUploader;
class UniversalEntityService;
class UniversalOneToManyService;
class UniversalAssociationService;
class UniversalDetailsService;

// A new combination of the live therapists with their absences, treatment links, working hours,
// treatments (deleted ones included), shifts and meetings, paced by the details service. Each call has
// its own pacing; the related inputs are the sync services' shared streams.
Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails(UniversalEntityService& entities,
                                                                       UniversalOneToManyService& children,
                                                                       UniversalAssociationService& links,
                                                                       UniversalDetailsService& details);

class TherapistServiceImpl : public TherapistService {
public:
    // Without an uploader the picture writes answer false.
    TherapistServiceImpl(UniversalEntityService& entities, UniversalOneToManyService& children,
                         UniversalAssociationService& links, UniversalDetailsService& details,
                         OfficeImageUploader* images = nullptr)
        : m_entities(entities), m_children(children), m_links(links), m_details(details), m_images(images) {}

    // One shared combination for every listener (a new listener gets its latest list), built anew once the
    // sync services' streams were replaced (after a sign-out).
    Stream<std::vector<TherapistWithDetails>> observeTherapistsWithDetails() override;
    Stream<std::optional<TherapistWithDetails>> observeTherapistWithDetailsById(qint64 id) override;
    Stream<bool> observeIsSingleTherapistPractice() override;
    QCoro::Task<bool> updateTherapistColor(qint64 therapistId, qint64 paletteIndex) override;
    QCoro::Task<bool> uploadImageFromBytes(qint64 therapistId, QByteArray bytes,
                                           QString extension = QStringLiteral("png")) override;
    QCoro::Task<bool> removeImage(qint64 therapistId) override;
    QCoro::Task<bool> pickAndUploadImage(qint64 therapistId) override;

private:
    UniversalEntityService& m_entities;
    UniversalOneToManyService& m_children;
    UniversalAssociationService& m_links;
    UniversalDetailsService& m_details;
    OfficeImageUploader* m_images;
    std::optional<Stream<std::vector<TherapistWithDetails>>> m_shared;
    std::vector<const void*> m_sharedInputs;  // the states of the streams it combines
};

}  // namespace halvex
