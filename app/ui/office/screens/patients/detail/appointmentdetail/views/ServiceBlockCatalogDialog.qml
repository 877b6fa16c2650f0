import QtQuick
import QtQuick.Layouts
import Halvex

// The fee catalogue to pick single positions from: search and type filter; positions already present
// are ticked and cannot be chosen. "Übernehmen" closes with the keys (type|code) of the newly ticked
// entries in catalogue order, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "serviceBlockCatalogDialog"
    // [{key, type, code, name, price}]
    property var entries: []
    property var presentKeys: []
    property var chosen: []
    property string typeFilter: ""
    readonly property TextController search: TextController {}
    readonly property var shown: {
        const q = root.search.text.trim().toLowerCase()
        return root.entries.filter(e => (root.typeFilter === "" || e.type === root.typeFilter)
                                        && (q === "" || (e.code + " " + e.name + " " + (e.shortName || "")).toLowerCase().indexOf(q) >= 0))
    }

    function toggle(key, on) {
        const next = chosen.filter(k => k !== key)
        if (on) next.push(key)
        chosen = next
    }

    title: "Einzelposition hinzufügen"
    confirmLabel: "Übernehmen"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() {
        DialogHost.closeDialogOf(root, root.entries.map(e => e.key).filter(k => root.chosen.indexOf(k) >= 0), true)
    }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 8
        FieldText {
            objectName: "catalogSearch"
            Layout.fillWidth: true
            label: "Suchen"
            textColor: ThemeHelpers.onPrimary
            controller: root.search
            autofocus: true
        }
        Row {
            spacing: 8
            Repeater {
                model: [{ label: "Alle", type: "" }, { label: "GebüH", type: "GebüH" }, { label: "GOÄ", type: "GOÄ" }]
                delegate: ButtonOutlined {
                    required property var modelData
                    objectName: "catalogFilter"
                    compact: true
                    label: modelData.label
                    accentColor: root.typeFilter === modelData.type ? ThemeHelpers.secondaryColor : "transparent"
                    pressAction: () => root.typeFilter = modelData.type
                }
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(list.implicitHeight, 360)
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                width: parent.width
                Repeater {
                    model: root.shown
                    delegate: Row {
                        id: entry
                        required property var modelData
                        readonly property bool present: root.presentKeys.indexOf(modelData.key) >= 0
                        objectName: "catalogEntry"
                        spacing: 8
                        height: 40
                        width: list.width
                        CheckboxDefault {
                            anchors.verticalCenter: parent.verticalCenter
                            opacity: entry.present ? 0.5 : 1
                            value: entry.present || root.chosen.indexOf(entry.modelData.key) >= 0
                            changedAction: entry.present ? null : v => root.toggle(entry.modelData.key, v)
                        }
                        TextBodyMedium {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 48
                            elide: Text.ElideRight
                            color: ThemeHelpers.onPrimary
                            text: entry.modelData.type + " " + entry.modelData.code + " · " + entry.modelData.name
                                  + "   " + entry.modelData.price
                        }
                    }
                }
            }
        }
    }
}
