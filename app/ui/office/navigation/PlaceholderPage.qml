import QtQuick
import QtQuick.Layouts
import Halvex

// The page of a screen that is not built yet: it names its screen.
Rectangle {
    id: page
    objectName: "placeholderPage"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null

    color: ThemeHelpers.canvasColor

    // The patient's page leads on to the prescription page meanwhile.
    PrescriptionEntryStep { id: step }
    Component.onCompleted: {
        if (router && routeName === "PatientDetailRoute")
            step.openRoute(router, entryId, page)
    }

    ButtonIconBack {
        id: back
        visible: page.router !== null && page.router.canPop
        anchors { left: parent.left; top: parent.top; margins: 16 }
        pressAction: () => Navigation.popOnce(page)
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 560)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: Icons.Info
            size: 40
        }
        TextTitleLarge {
            objectName: "placeholderTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: HelpChat.screenLabelForRoute(page.routeName)
        }
        TextBodyLarge {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Diese Ansicht ist noch in Arbeit."
        }
        TextBodySmall {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: page.argsText !== ""
            maxLines: 3
            opacity: 0.8
            text: page.argsText
        }
        Column {
            objectName: "placeholderPrescriptions"
            visible: step.active
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: step.rows
                delegate: ButtonOutlined {
                    required property var modelData
                    required property int index
                    objectName: "placeholderPrescription"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: modelData.title + " · " + modelData.subtitle
                    icon: 0xE873
                    textColor: ThemeHelpers.onPrimaryContainer
                    pressAction: () => step.openPrescription(index)
                }
            }
            ButtonPrimary {
                objectName: "placeholderNewPrescription"
                visible: step.forPatient
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Neues Rezept"
                icon: Icons.Plus
                pressAction: () => step.newPrescription()
            }
        }
    }
}
