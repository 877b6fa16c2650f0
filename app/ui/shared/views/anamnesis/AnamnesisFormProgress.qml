import QtQuick
import Halvex

// How much of a form is answered: a 180-pixel bar and "3 / 8 beantwortet", counting every field but
// info blocks; nothing while none counts. Follows typing in the controllers by itself; changed
// answers show when the caller passes them anew.
Row {
    id: root
    objectName: "anamnesisFormProgress"

    property var fields: []
    property var controllers: ({})
    property var answers: ({})
    // Raised by every change of a controller's text.
    property int typed: 0

    readonly property var counts: typed >= 0 ? AnamnesisFormRules.progress(fields, controllers, answers)
                                              : ({ answered: 0, counted: 0 })
    readonly property int answered: counts.answered
    readonly property int counted: counts.counted
    readonly property string text: answered + " / " + counted + " beantwortet"

    visible: counted > 0
    spacing: 8

    Instantiator {
        model: root.controllers ? Object.keys(root.controllers).map(k => root.controllers[k]) : []
        delegate: Connections {
            required property var modelData
            target: modelData
            function onTextChanged() { root.typed += 1 }
        }
    }

    Rectangle {
        objectName: "anamnesisProgressTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: 180
        height: 6
        radius: 6
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.25)
        Rectangle {
            objectName: "anamnesisProgressFill"
            width: root.counted > 0 ? parent.width * root.answered / root.counted : 0
            height: parent.height
            radius: 6
            color: ThemeHelpers.onPrimary
        }
    }
    TextBodySmall {
        objectName: "anamnesisProgressText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        fontWeight: 600
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.9)
    }
}
