import QtQuick
import Halvex

// "Praxis bearbeiten": the master-data block in edit mode. "Speichern" checks and writes the fields and
// closes the page once stored; "Abbrechen", the back button and Esc ask before unsaved edits are lost.
StackedDetailScreen {
    id: screen
    objectName: "officeDetailScreen"
    property string routeName: "OfficeDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property OfficeDetailViewModel model: OfficeDetailViewModel {}
    property int revision: 0
    // The editable block, once built.
    property Item block: null
    readonly property var s: revision >= 0 && model ? model.state : ({})

    viewModel: model
    function escapeHandled() { return model ? model.handleEscape() : false }

    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
        focusLater(model.initialFocusField())
    }
    onModelChanged: if (model) {
        model.attachContext(screen)
        focusLater(model.initialFocusField())
    }
    function focusLater(field) { Qt.callLater(() => { if (screen.block) screen.block.focusField(field) }) }
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onStateChanged() { screen.revision++ }
        function onCloseRequested() { screen.popPage() }
        function onFocusRequested(field) { screen.focusLater(field) }
    }

    detailBuilder: Component {
        DetailScreen {
            title: "Praxis bearbeiten"
            breadcrumbId: "office_" + (screen.s.officeId || "edit")
            breadcrumbLabel: "Praxis"
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => screen.model.handleCancel()
            primaryActionLabel: screen.model && screen.model.canEdit ? "Speichern" : ""
            primaryActionIcon: Icons.Save
            primaryAction: screen.model && screen.model.canEdit ? (() => screen.model.handleSave()) : null
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.model.handleCancel()
            body: Component {
                OfficeDetailsSection {
                    id: detailsBlock
                    width: parent ? parent.width : 0
                    form: screen.model ? screen.model.form : null
                    editMode: !!screen.model && screen.model.canEdit
                    picture: ({ brandColor: screen.s.brandColor || "", privateOnly: !!screen.s.privateOnly,
                                imageUrl: screen.s.imageUrl || "", invoiceLogoUrl: screen.s.invoiceLogoUrl || "" })
                    pickImageAction: screen.model && screen.model.canEdit ? (() => screen.model.pickPicture(false)) : null
                    pickLogoAction: screen.model && screen.model.canEdit ? (() => screen.model.pickPicture(true)) : null
                    bank: screen.s.bank || ({})
                    emailDomain: screen.s.emailDomain || ({})
                    streetNames: screen.s.streetNames || []
                    localityNames: screen.s.localityNames || []
                    streetAction: name => screen.model.selectStreetName(name)
                    localityAction: index => screen.model.selectLocality(index)
                    Component.onCompleted: {
                        screen.block = detailsBlock
                        screen.focusLater(screen.model ? screen.model.initialFocusField() : "name")
                    }
                }
            }
        }
    }
}
