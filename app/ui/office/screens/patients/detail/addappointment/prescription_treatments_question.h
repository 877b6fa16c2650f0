#pragma once

#include "core/stream.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace halvex {

class UniversalAssociationService;
class UniversalEntityService;

// "Welche Behandlungen stehen auf dem Physiotherapie-Rezept vom 05.03.2026?" (without " vom …" when
// the prescription has no date).
QString treatmentQuestionTitle(const Prescription& prescription);

// The treatments the question offers: not deleted, of the prescription's therapy type, no initial
// consultations, by name ignoring case.
std::vector<Treatment> treatmentQuestionCandidates(const std::vector<Treatment>& catalogue,
                                                   const Prescription& prescription);

// The count every chosen treatment is linked with: the prescribed number, at least 1.
qint64 treatmentQuestionCount(const Prescription& prescription);

// The multi-select dialog of the question: the candidates by name, searched by name and short name,
// nothing ticked; "Übernehmen" gives the ticked ones, "Abbrechen" or closing none.
QCoro::Task<std::vector<Treatment>> askPrescriptionTreatments(QString title, std::vector<Treatment> candidates);

struct PrescriptionTreatmentsQuestion {
    // The local treatment catalogue; its first value is read.
    Stream<std::vector<Treatment>> treatments;
    // Asks which of the candidates the prescription lists; the chosen ones, empty when cancelled.
    std::function<QCoro::Task<std::vector<Treatment>>(QString title, std::vector<Treatment> candidates)> ask;
    // Replaces the prescription's treatment links, each with the count; throws when the backend refuses.
    std::function<QCoro::Task<void>(qint64 prescriptionId, std::vector<qint64> treatmentIds, qint64 count)> writeLinks;

    // The catalogue and the link service given, and the multi-select dialog of the dialog host.
    static PrescriptionTreatmentsQuestion withServices(UniversalEntityService& entities, UniversalAssociationService& links);
    // The same with the registry's services; without them nothing is asked.
    static PrescriptionTreatmentsQuestion fromRegistry();
};

// A stored prescription that is no orphan and has no treatments yet: asks for its treatments and
// stores them as its links; returns the prescription with them. Every other case, a cancelled
// question or a context gone before the question returns the value unchanged. A failed link write
// is thrown on.
QCoro::Task<PrescriptionWithDetails> ensurePrescriptionTreatments(QPointer<QObject> context,
                                                                  PrescriptionWithDetails prescription,
                                                                  PrescriptionTreatmentsQuestion question);
QCoro::Task<PrescriptionWithDetails> ensurePrescriptionTreatments(QPointer<QObject> context,
                                                                  PrescriptionWithDetails prescription);

}  // namespace halvex
