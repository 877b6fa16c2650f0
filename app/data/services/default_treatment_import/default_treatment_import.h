#pragma once

#include "data/entities/db/treatment.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class UniversalEntityService;

// Adds the treatments of the backend's default catalogue that the practice lacks (by trimmed name,
// ignoring case, among its live treatments of both kinds) as physiotherapy, one after another through
// the write path; a name counts as present once its write succeeded. The number stored. A failed read
// of the catalogue, and a column of the wrong type, reach the caller (the entries stored before stay).
QCoro::Task<int> importDefaultTreatments(UniversalEntityService& entities, std::vector<Treatment> existing,
                                         qint64 officeId);

// True when the name, a blank and the short name (none as empty), in lower case, contain "kgg",
// "gerät", "geraet" or "sportther".
bool isSportTherapyLikeName(const QString& name, const std::optional<QString>& shortName);

// Adds sport therapies the practice lacks (by trimmed name, ignoring case, among its live sport
// therapies): first copies of its live treatments that look like sport therapy; only when none was
// added, the sport-therapy-like rows of the backend's default catalogue. The number stored; failures
// reach the caller as with importDefaultTreatments.
QCoro::Task<int> importDefaultSportTherapies(UniversalEntityService& entities, qint64 officeId,
                                             std::vector<Treatment> existing);

}  // namespace halvex
