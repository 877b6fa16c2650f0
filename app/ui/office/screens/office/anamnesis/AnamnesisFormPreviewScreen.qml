import QtQuick
import Halvex

// The form being edited as the questionnaire shows it to a patient, with answers to try out that are
// never stored: the complaints sample when the form shows complaints, the form's cards, and the
// progress line in the toolbar. Works on the snapshot it was opened with.
Item {
    id: root
    objectName: "anamnesisFormPreviewScreen"

    property string name: ""
    property var fields: []
    property bool showComplaints: true
    property var closeAction: null

    // One controller per text, number and textarea field, made when the page opens.
    property var controllers: ({})
    property var answers: ({})

    readonly property string pageTitle: name === "" ? "Vorschau" : "Vorschau · " + name

    function setAnswer(id, value) {
        const next = Object.assign({}, answers)
        if (value === null || value === undefined) delete next[id]
        else next[id] = value
        answers = next
    }
    function close() { if (typeof root.closeAction === "function") root.closeAction() }

    Component { id: controllerMaker; TextController {} }
    Component.onCompleted: {
        const made = {}
        for (const f of fields)
            if (f.type === "text" || f.type === "number" || f.type === "textarea") made[f.id] = controllerMaker.createObject(root)
        controllers = made
    }

    DetailScreen {
        id: page
        anchors.fill: parent
        title: root.pageTitle
        heroEnabled: false
        backgroundImage: "assets/images/background/office.webp"
        backAction: () => root.close()
        titleWidget: Component {
            Item {
                implicitHeight: 72
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 64
                    spacing: 24
                    TextPageTitle {
                        objectName: "anamnesisPreviewTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.pageTitle
                    }
                    AnamnesisFormProgress {
                        anchors.verticalCenter: parent.verticalCenter
                        fields: root.fields
                        controllers: root.controllers
                        answers: root.answers
                    }
                }
            }
        }
        primaryActionLabel: "Schließen"
        primaryActionIcon: Icons.Close
        primaryAction: () => root.close()
        body: Component {
            Column {
                width: parent ? parent.width : 0
                spacing: 16
                Loader {
                    active: root.showComplaints
                    visible: active
                    width: parent.width
                    sourceComponent: AnamnesisComplaintsPreview { width: parent ? parent.width : 0 }
                }
                DynamicAnamnesisSection {
                    visible: root.fields.length > 0
                    width: parent.width
                    title: root.name
                    fields: root.fields
                    controllers: root.controllers
                    answers: root.answers
                    changeAction: (id, value) => root.setAnswer(id, value)
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
