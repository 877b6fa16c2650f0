import QtQuick
import Halvex

// The practice screen's "Dokumente": print templates, the texts patients sign and the anamnesis forms
// in tabs of their own; in portrait only the anamnesis forms. A change of the number of tabs builds the
// tabs afresh, starting at the first.
Item {
    id: root
    objectName: "practiceFormsTabs"
    property var viewModel: null
    property int revision: 0
    property bool landscape: true
    readonly property bool canEdit: viewModel !== null && viewModel.canEditDocuments

    readonly property var tabList: landscape
        ? [{ key: "druckvorlagen", label: "Druckvorlagen", icon: 0xE8AD },
           { key: "einwilligungen", label: "Einwilligungen", icon: 0xE8E8 },
           { key: "anamnesebogen", label: "Anamnesebögen", icon: 0xE873 }]
        : [{ key: "anamnesebogen", label: "Anamnesebögen", icon: 0xE873 }]
    readonly property var tabKeys: tabList.map(t => t.key)

    function contentFor(key) {
        switch (key) {
        case "druckvorlagen": return printTemplates
        case "einwilligungen": return consents
        default: return anamnesis
        }
    }

    TabBarBlurredLayout {
        id: layout
        objectName: "practiceFormsLayout"
        anchors.fill: parent
        tabs: root.tabList
        tabViews: root.tabKeys.map(key => root.contentFor(key))
        backgroundImage: "assets/images/background/office.webp"
        helpScreenKey: "dokumente"
        helpTabKeys: root.tabKeys
        tabBarCornerRadius: 44
    }

    Component {
        id: printTemplates
        FloatingActionOverlay {
            objectName: "formsTab_druckvorlagen"
            label: "Dokument hochladen"
            icon: Icons.Plus
            button.visible: root.canEdit
            button.objectName: "documentUpload"
            pressAction: () => root.viewModel.uploadDocument()
            Flickable {
                id: templates
                anchors.fill: parent
                contentHeight: templatesColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: templatesColumn
                    width: templates.width
                    padding: 16
                    bottomPadding: 96
                    GeneralDocumentsSection {
                        width: templatesColumn.width - 32
                        rows: root.revision >= 0 && root.viewModel ? root.viewModel.generalDocumentRows() : []
                        openAction: id => root.viewModel.openDocument(id)
                        deleteAction: root.canEdit ? id => root.viewModel.removeDocument(id) : null
                    }
                }
            }
        }
    }
    Component {
        id: consents
        Flickable {
            id: texts
            objectName: "formsTab_einwilligungen"
            contentHeight: textsColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: textsColumn
                width: texts.width
                padding: 16
                DocumentsSection {
                    width: textsColumn.width - 32
                    viewModel: root.viewModel
                    revision: root.revision
                    editAction: root.canEdit ? kind => root.viewModel.editPracticeText(kind) : null
                }
            }
        }
    }
    Component {
        id: anamnesis
        Flickable {
            id: forms
            objectName: "formsTab_anamnesebogen"
            contentHeight: formsPlaceholder.implicitHeight
            clip: true
            OfficeTabPlaceholder {
                id: formsPlaceholder
                width: forms.width
                title: "Anamnesebögen"
                issue: 140
            }
        }
    }
}
