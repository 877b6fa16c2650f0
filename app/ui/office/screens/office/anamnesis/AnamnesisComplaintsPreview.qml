import QtQuick
import Halvex

// A working sample of the questionnaire's complaints card; nothing entered here is stored. It starts
// afresh (one blank entry) whenever it is shown anew.
ComplaintsSection {
    id: root
    objectName: "anamnesisComplaintsPreview"
    readonly property alias sample: sample

    ComplaintsSampleModel { id: sample }

    entries: sample.entries
    descriptions: sample.descriptions
    formal: sample.formal
    pointAction: (i, p) => sample.addPoint(i, p)
    clearAction: i => sample.clearPoints(i)
    durationAction: (i, d) => sample.setDuration(i, d === null || d === undefined ? "" : d)
    painLevelAction: (i, v) => sample.setPainLevel(i, v)
    painCharacterAction: (i, c) => sample.togglePainCharacter(i, c)
    operatedAction: (i, v) => sample.setOperated(i, v)
    deleteAction: i => sample.remove(i)
    addAction: () => sample.add()
}
