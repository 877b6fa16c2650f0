#pragma once

#include "data/entities/enums/appointment_enums.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class TextController;

// A file picked for the media upload: its name and content (none when it could not be read).
struct PickedMediaFile {
    QString fileName;
    std::optional<QByteArray> bytes;
};
// What the media rename dialog ended with: a text to save, the delete choice, or neither.
struct MediaRenameAnswer {
    std::optional<QString> save;
    bool remove = false;
};

// "Rezept erstellen?" after a new patient was saved: the count editor, the offered therapy types and the
// preselected one; `choose` records another choice of the drop-down.
struct PrescriptionPromptRequest {
    TextController* count = nullptr;
    std::vector<AppointmentType> offeredTypes;
    AppointmentType preselected = AppointmentType::physiotherapie;
    std::function<void(AppointmentType)> choose;
};
enum class PrescriptionPromptChoice { none, create, withoutPrescription };

}  // namespace halvex
