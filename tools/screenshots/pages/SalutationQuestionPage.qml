import QtQuick
import QtQuick.Layouts
import Halvex

// The form-of-address question: nothing chosen yet, "Du" chosen, and "Sie" chosen on a dark dialog
// surface with the question in the on-primary colour.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200

    GridLayout {
        x: 16
        y: 16
        width: page.width - 32
        columns: 3
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: [
                { selected: "", dark: false },
                { selected: "informal", dark: false },
                { selected: "formal", dark: true },
            ]
            delegate: Rectangle {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredHeight: question.implicitHeight + 40
                Layout.alignment: Qt.AlignTop
                radius: 20
                color: modelData.dark ? ThemeHelpers.primaryColor : ThemeHelpers.primaryContainer
                SalutationQuestionView {
                    id: question
                    x: 20
                    y: 20
                    width: parent.width - 40
                    selected: parent.modelData.selected
                    onPrimaryText: parent.modelData.dark
                }
            }
        }
    }
}
