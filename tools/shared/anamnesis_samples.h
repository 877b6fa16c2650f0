#pragma once

#include "data/entities/db/anamnesis_form.h"

#include <QObject>
#include <QString>

#include <vector>

namespace halvex {
class AnamnesisFormEditorViewModel;
}

namespace halvex::samples {

// A practice's first-visit form: sections "Beruf & Alltag", "Gesundheit" and "Sport", every kind of field.
AnamnesisForm sampleAnamnesisForm();
// The practice's forms: the first-visit form (default for physiotherapy), a sports form, a form whose
// fields do not decode.
std::vector<AnamnesisForm> sampleAnamnesisForms();
// Opens the editor: "new" empty, "stored" with the first-visit form, "imported" with it and the fields
// and skipped questions of an import.
void openSampleAnamnesisEditor(AnamnesisFormEditorViewModel& editor, const QString& kind);

// QML type SampleAnamnesis (module HalvexSamples): openEditor(editor, kind) as above.
class SampleAnamnesis : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void openEditor(QObject* editor, const QString& kind);
};
void registerAnamnesisSamples();

}  // namespace halvex::samples
