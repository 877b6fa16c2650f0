#pragma once

// The sample practice's services catalogue for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The catalogue's view model: "all" (treatments, sport therapies and service blocks, therapists of all
// three roles, rooms in use), "sport" (sport therapists only, sport therapies only), "empty" (no
// therapist with a role, no entry), "readonly" ("all" for a receptionist). Editor and import calls are
// counted on the parent's properties "openedTag" (the last opened entry) and "importCalls".
QObject* sampleLeistungenViewModel(const QString& kind, QObject* parent);

// The treatment editor: "new" (physiotherapy, the practice uses rooms), "newSport" (no rooms),
// "existing" (Krankengymnastik with prices, rooms). Saves are counted on the parent's property
// "saveCalls" and succeed.
QObject* sampleTreatmentEditorViewModel(const QString& kind, QObject* parent);

// The block editor over the built-in fee catalogue: "new" (no positions), "existing" (a block with three
// positions, one outside the catalogue), "loading" (the catalogue does not arrive). The position dialog
// is the real one; saves are counted on the parent's property "saveCalls" and succeed.
QObject* sampleServiceBlockEditorViewModel(const QString& kind, QObject* parent);

// The position dialog's model over the built-in catalogue with GebüH 1 and GOÄ 5 already present.
QObject* sampleCatalogModel(QObject* parent);

}  // namespace halvex::samples
