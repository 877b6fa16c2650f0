#pragma once

#include "data/entities/db/patient_signature.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// A proposal row that a questionnaire page stored, with the data it holds.
struct StoredProposalRow {
    qint64 id = 0;
    Json data;
};

// How a page writes its proposal rows: the batch insert (the rows the backend stored, mirrored into the
// cache) and the update of one stored row's fields (false when refused).
struct ProposalRowWrites {
    std::function<QCoro::Task<std::vector<PatientSignature>>(std::vector<PatientSignature>)> insert;
    std::function<QCoro::Task<bool>(qint64 id, Json fields)> update;
};

// Stores `row`, whose proposed data are the page's entries now. Without an earlier row it is inserted;
// after one (a press that failed further on stored it) the same row takes the new entries and signing
// time, and nothing is written while they equal what it holds: staff get the entries of the last press,
// once. None when the insert returned no row; throws when the backend refuses.
QCoro::Task<std::optional<StoredProposalRow>> storeProposalRow(ProposalRowWrites writes,
                                                                std::optional<StoredProposalRow> earlier,
                                                                PatientSignature row);

}  // namespace halvex
