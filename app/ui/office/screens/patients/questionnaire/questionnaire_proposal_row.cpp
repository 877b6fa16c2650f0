/*
 * Writes a patient's proposal onto the earlier row if there is one, otherwise as a new row, and
 * returns the id and data now stored. A missing write function or a refused update throws.
 */
#include "ui/office/screens/patients/questionnaire/questionnaire_proposal_row.h"

#include <stdexcept>

namespace halvex {

QCoro::Task<std::optional<StoredProposalRow>> storeProposalRow(ProposalRowWrites writes,
                                                                std::optional<StoredProposalRow> earlier,
                                                                PatientSignature row) {
    // Copied before the row is moved into the insert, since the result still needs it; missing
    // data counts as an empty object.
    const Json data = row.proposedData.value_or(Json::object());
    if (earlier) {
        // Unchanged data causes no write, so the stored signing time stays too.
        if (earlier->data == data) co_return earlier;
        if (!writes.update) throw std::logic_error("no entity service");
        Json fields{{"proposed_data", data}, {"signed_at", row.signedAt.toIsoUtc().toStdString()}};
        if (!co_await writes.update(earlier->id, std::move(fields)))
            throw std::runtime_error("the backend kept the earlier entries");
        co_return StoredProposalRow{earlier->id, data};
    }
    if (!writes.insert) throw std::logic_error("no entity service");
    const std::vector<PatientSignature> stored = co_await writes.insert({std::move(row)});
    // Without a returned id there is no row to update later, so the result is empty.
    if (stored.empty() || !stored.front().id) co_return std::nullopt;
    co_return StoredProposalRow{*stored.front().id, data};
}

}  // namespace halvex
