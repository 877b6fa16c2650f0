#pragma once

// The sample practice's practice screen for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The practice screen's view model without writes: "admin" (an admin of a practice with room
// management, bank and sender domain not connected, treatments but no sport therapy and no service
// block, no questionnaire PIN, four team meetings), "admin-pin" (the same without room management and
// with a questionnaire PIN), "receptionist" and "therapist" (the practice of "admin" with the default
// rights of that role), "none" (an admin without a practice record) and "empty" (an admin of a set-up
// practice without meetings). The acting person and room management can be changed later.
QObject* sampleOfficeViewModel(const QString& kind, QObject* parent);
// Further kinds: "bank-pending" (started two hours ago), "bank-error", "bank-connected" and "private"
// (a practice billing privately only). Every sample practice carries full master data.
// The edit screen's view model over the practice of `kind` ("none": without record), writes answered
// at once without effect; "receptionist" edits nothing.
QObject* sampleOfficeDetailViewModel(const QString& kind, QObject* parent);
// The acting person of a sample: "admin", "receptionist" or "therapist" with the role's default rights.
void setSampleOfficeAccess(QObject* viewModel, const QString& role);
void setSampleOfficeRoomManagement(QObject* viewModel, bool enabled);

}  // namespace halvex::samples
