import QtQuick
import Halvex

// One import of the master-data screen: the pasted text, "Importieren" and the result beside it.
Section {
    id: root
    required property TextController controller
    property bool busy: false
    property string resultText: ""
    signal importRequested()
    padding: 16

    Column {
        width: parent.width
        spacing: 12
        FieldOutlinedText {
            id: field
            objectName: "gkvImportField"
            width: parent.width
            controller: root.controller
            hint: "CSV hier einfügen …"
            minLines: 4
            maxLines: 8
            Component.onCompleted: if (field.input) field.input.font.family = "monospace"
        }
        Row {
            spacing: 16
            ButtonPrimary {
                objectName: "gkvImportButton"
                label: root.busy ? "Bitte warten…" : "Importieren"
                pressAction: root.busy ? null : () => root.importRequested()
            }
            TextBodyMedium {
                objectName: "gkvImportResult"
                visible: root.resultText !== ""
                anchors.verticalCenter: parent.verticalCenter
                color: ThemeHelpers.onPrimary
                text: root.resultText
            }
        }
    }
}
