#pragma once

// The sample practice's services catalogue for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The catalogue's view model: "all" (treatments, sport therapies and service blocks, therapists of all
// three roles, rooms in use), "sport" (sport therapists only, sport therapies only), "empty" (no
// therapist with a role, no entry). Editor and import calls are counted on the parent's properties
// "openedTag" (the last opened entry) and "importCalls".
QObject* sampleLeistungenViewModel(const QString& kind, QObject* parent);

}  // namespace halvex::samples
