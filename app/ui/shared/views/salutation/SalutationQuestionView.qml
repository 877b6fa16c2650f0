import QtQuick
import Halvex

// The one question to a patient on how to be addressed: two cards, "Du" and "Sie". The view only
// reports the tap; its user stores and applies the choice.
Column {
    id: root
    // "informal", "formal", or "" while nothing is chosen.
    property string selected: ""
    // Called with "informal" or "formal".
    property var selectAction: null
    // The two question texts in the on-primary colour, for a dark dialog surface.
    property bool onPrimaryText: false

    readonly property color questionColor: onPrimaryText ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer

    width: parent ? parent.width : 360
    spacing: 0

    function choose(value) {
        if (root.selectAction) root.selectAction(value)
    }

    TextTitleMedium {
        objectName: "salutationQuestionTitle"
        width: root.width
        text: "Wie möchten Sie angesprochen werden?"
        color: root.questionColor
        wrapMode: Text.WordWrap
    }
    Item { width: 1; height: 4 }
    TextBodyMedium {
        objectName: "salutationQuestionHint"
        width: root.width
        text: "Ihre Praxis fragt einmal nach — die Antwort gilt für alle Nachrichten und Formulare."
        color: root.questionColor
        wrapMode: Text.WordWrap
    }
    Item { width: 1; height: 16 }
    Item {
        width: root.width
        height: informalCard.height
        // On a dark surface the cards keep the light ground they are drawn for.
        Rectangle {
            anchors.fill: parent
            radius: 16
            visible: root.onPrimaryText
            color: ThemeHelpers.onPrimary
        }
        WizardChoiceCard {
            id: informalCard
            objectName: "salutationInformalCard"
            width: parent.width
            icon: Icons.Person
            title: "Du"
            description: "Locker und persönlich. „Hallo Lena, dein Termin …“"
            selected: root.selected === "informal"
            tapAction: function () { root.choose("informal") }
        }
    }
    Item { width: 1; height: 8 }
    Item {
        width: root.width
        height: formalCard.height
        // On a dark surface the cards keep the light ground they are drawn for.
        Rectangle {
            anchors.fill: parent
            radius: 16
            visible: root.onPrimaryText
            color: ThemeHelpers.onPrimary
        }
        WizardChoiceCard {
            id: formalCard
            objectName: "salutationFormalCard"
            width: parent.width
            icon: 0xEA67  // badge
            title: "Sie"
            description: "Formell und klassisch. „Guten Tag Frau Wagner, Ihr Termin …“"
            selected: root.selected === "formal"
            tapAction: function () { root.choose("formal") }
        }
    }
}
