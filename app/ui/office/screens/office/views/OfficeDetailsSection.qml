import QtQuick
import Halvex

// The practice's master data in four sections ("Adresse", "Kontaktdaten", "Rechnungsdaten", "Bilder")
// and the host's further sections, in a masonry of three columns from 1100 px of width, two from 700,
// else one. Read-only, every field opens editing (a click on an empty one, a double click on a filled
// one) when the host gives openAction; editable on the edit screen.
Item {
    id: root
    objectName: "officeDetailsSection"

    property OfficeDetailForm form: null
    property bool editMode: false
    // "brandColor" (stored), "imageUrl", "invoiceLogoUrl", "privateOnly".
    property var picture: ({})
    property var streetNames: []
    property var localityNames: []
    // function(focusField): opens the edit screen; null: the fields open nothing.
    property var openAction: null
    property var streetAction: null
    property var localityAction: null
    // The bank tile: OfficeState.bank; the buttons only where the host gives its actions.
    property var bank: ({})
    property bool bankConnecting: false
    property var connectBankAction: null
    property var disconnectBankAction: null
    // The sender-domain tile: OfficeState.emailDomain; the buttons only where the host gives its actions
    // (the records button also needs "showsRecords").
    property var emailDomain: ({})
    property bool emailDomainConnecting: false
    property var connectDomainAction: null
    property var showDomainRecordsAction: null
    property var disconnectDomainAction: null
    // function(): picks and uploads the practice image or the invoice logo; null: the tiles do nothing.
    property var pickImageAction: null
    property var pickLogoAction: null
    // Appended after the four sections.
    default property alias furtherSections: grid.data
    readonly property int columns: width >= 1100 ? 3 : width >= 700 ? 2 : 1
    readonly property alias grid: grid
    readonly property var fields: form ? form.fields : ({})
    readonly property var open: openAction ? (() => root.openAction("")) : null
    readonly property color ink: editMode ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary

    implicitHeight: grid.height + 16
    height: implicitHeight

    // A field of the form in either rendering.
    component Field: FieldText {
        property string key: ""
        objectName: "officeField_" + key
        width: parent ? parent.width : 0
        readMode: !root.editMode
        editRequestAction: root.editMode ? null : root.open
        controller: root.fields[key] || null
        // A refused save's message under the field (the edit screen).
        errorText: root.editMode && root.form ? (root.form.errors[key] || "") : ""
        textColor: root.ink
        onPrimaryContainerStyle: root.editMode
    }

    function focusField(key) {
        const item = findField(root, "officeField_" + key)
        if (item) item.focusInput()
    }
    function findField(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findField(item.children[i], name)
            if (found) return found
        }
        return null
    }

    SectionMasonry {
        id: grid
        objectName: "officeDetailsGrid"
        width: parent.width
        columns: root.columns

        Section {
            objectName: "officeAddressSection"
            darkSurface: !root.editMode
            title: "Adresse"
            subtitle: "Praxisadresse"
            icon: 0xE0C8
            padding: 16
            Column {
                width: parent.width
                spacing: 8
                Field { key: "name"; label: "Name" }
                FieldText {
                    objectName: "officeAddressLine"
                    visible: !root.editMode
                    width: parent.width
                    label: "Adresse"
                    readMode: true
                    editRequestAction: root.open
                    controller: root.form ? root.form.addressLineField : null
                    textColor: root.ink
                }
                Field {
                    key: "zip"; label: "Postleitzahl"; visible: root.editMode
                    keyboardType: Qt.ImhDigitsOnly
                }
                Field {
                    key: "city"; label: "Stadt"; visible: root.editMode
                    suggestions: root.localityNames
                    onSuggestionSelected: text => {
                        if (root.localityAction) root.localityAction(root.localityNames.indexOf(text))
                    }
                }
                Field {
                    key: "street"; label: "Straße"; visible: root.editMode
                    suggestions: root.streetNames
                    onSuggestionSelected: text => { if (root.streetAction) root.streetAction(text) }
                }
                Field { key: "houseNumber"; label: "Hausnummer"; visible: root.editMode }
            }
        }
        Section {
            objectName: "officeContactSection"
            darkSurface: !root.editMode
            title: "Kontaktdaten"
            subtitle: "Erreichbarkeit"
            icon: 0xE0B0
            padding: 16
            Column {
                width: parent.width
                spacing: 8
                Field { key: "email"; label: "E-Mail"; isEmail: true }
                Field { key: "phoneNumber"; label: "Telefonnummer"; isPhone: true }
                Field { key: "fax"; label: "Fax" }
                SectionDivider { width: parent.width }
                Field { key: "website"; label: "Webseite" }
                Field { key: "googleMapsUrl"; label: "Google-Maps-Link (Bewertungen)" }
                Field { key: "invoiceOwnerName"; label: "Inhaber" }
                SectionDivider { width: parent.width }
                Column {
                    id: domainTile
                    objectName: "officeEmailDomainTile"
                    readonly property string status: root.emailDomain.status || ""
                    readonly property bool actions: !!root.connectDomainAction
                    width: parent.width
                    spacing: 0
                    Item {
                        width: parent.width
                        height: Math.max(domainLabel.implicitHeight, domainPill.implicitHeight)
                        Text {
                            id: domainLabel
                            anchors { left: parent.left; right: domainPill.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            text: "Eigene E-Mail-Domain"
                            color: root.ink
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        StatusPill {
                            id: domainPill
                            objectName: "officeEmailDomainPill"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            label: root.emailDomain.label || "Nicht verbunden"
                            color: root.emailDomain.color || "#C34A36"
                            tooltip: root.emailDomain.tooltip || ""
                        }
                    }
                    TextBodySmall {
                        objectName: "officeEmailDomainName"
                        visible: domainTile.status === "connected" && !!root.emailDomain.domain
                        topPadding: 4
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        color: root.ink
                        text: "Absender-Domain: " + (root.emailDomain.domain || "")
                    }
                    Item { visible: domainTile.actions; width: 1; height: 8 }
                    ButtonPrimary {
                        objectName: "officeEmailDomainConnect"
                        visible: domainTile.actions && domainTile.status === ""
                        label: root.emailDomainConnecting ? "Bitte warten…" : "Domain verbinden"
                        pressAction: root.emailDomainConnecting ? null : root.connectDomainAction
                    }
                    TextBodySmall {
                        objectName: "officeEmailDomainHint"
                        visible: domainTile.actions && (domainTile.status === "pending" || domainTile.status === "error")
                        width: parent.width
                        bottomPadding: 8
                        wrapMode: Text.WordWrap
                        color: root.ink
                        text: "Die Domain wird automatisch überprüft. Sobald die DNS-Einträge aktiv sind, schaltet sie sich frei — meist innerhalb weniger Minuten (bei Cloudflare oft sofort), je nach DNS-Anbieter gelegentlich bis zu 24 Stunden."
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        visible: domainTile.actions && domainTile.status !== ""
                        ButtonOutlined {
                            objectName: "officeEmailDomainRecords"
                            visible: (domainTile.status === "pending" || domainTile.status === "error")
                                     && !!root.emailDomain.showsRecords && !!root.showDomainRecordsAction
                            label: "DNS-Einträge"
                            pressAction: root.showDomainRecordsAction
                        }
                        ButtonOutlined {
                            objectName: "officeEmailDomainRemove"
                            label: "Domain entfernen"
                            pressAction: root.emailDomainConnecting ? null : root.disconnectDomainAction
                        }
                    }
                }
            }
        }
        Section {
            objectName: "officeInvoiceSection"
            darkSurface: !root.editMode
            title: "Rechnungsdaten"
            subtitle: "Abrechnung & Bank"
            icon: 0xE8B0
            padding: 16
            Column {
                width: parent.width
                spacing: 8
                Field { key: "invoiceTaxNumber"; label: "Steuernummer" }
                Field {
                    key: "invoiceVatId"; label: "Umsatzsteuer-ID"
                    editRequestAction: root.editMode || !root.openAction ? null : (() => root.openAction("invoiceVatId"))
                }
                Field {
                    key: "ik"; label: "Institutionskennzeichen (IK)"
                    visible: !root.picture.privateOnly
                    keyboardType: Qt.ImhDigitsOnly
                    // Its message (nine digits) takes two lines in a column.
                    errorLines: 2
                }
                SectionDivider { width: parent.width }
                Field { key: "invoiceBankName"; label: "Bank" }
                Field { key: "invoiceIban"; label: "IBAN" }
                Field { key: "invoiceBic"; label: "BIC" }
                SectionDivider { width: parent.width }
                Column {
                    objectName: "officeBankTile"
                    width: parent.width
                    spacing: 8
                    Item {
                        width: parent.width
                        height: Math.max(bankLabel.implicitHeight, bankPill.implicitHeight)
                        Text {
                            id: bankLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Bankkonto"
                            color: root.ink
                            font.pixelSize: 14
                        }
                        StatusPill {
                            id: bankPill
                            objectName: "officeBankPill"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            label: root.bank.label || "Nicht verbunden"
                            color: root.bank.color || "#C34A36"
                            tooltip: root.bank.tooltip || ""
                        }
                    }
                    ButtonPrimary {
                        objectName: "officeBankConnect"
                        visible: !!root.connectBankAction && !root.bank.connected
                        label: root.bankConnecting ? "Öffne…" : "Konto verbinden"
                        pressAction: root.bankConnecting ? null : root.connectBankAction
                    }
                    ButtonOutlined {
                        objectName: "officeBankDisconnect"
                        visible: !!root.connectBankAction && !!root.bank.connected
                        label: root.bankConnecting ? "Bitte warten…" : "Bankverbindung trennen"
                        pressAction: root.bankConnecting ? null : root.disconnectBankAction
                    }
                }
                SectionDivider { width: parent.width }
                Row {
                    width: parent.width
                    spacing: 16
                    Field {
                        id: brandField
                        key: "brandColor"; label: "Brand-Farbe"
                        width: parent.width - swatch.width - 16
                    }
                    Rectangle {
                        id: swatch
                        objectName: "officeBrandSwatch"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        radius: 14
                        border.color: ThemeHelpers.outlineVariant
                        // Follows the typing: the field's text is read on every change.
                        color: root.form && brandField.text !== undefined
                               ? root.form.swatchColor(root.picture.brandColor || "", ThemeHelpers.secondaryColor)
                               : ThemeHelpers.secondaryColor
                    }
                }
            }
        }
        Section {
            objectName: "officePicturesSection"
            darkSurface: !root.editMode
            title: "Bilder"
            subtitle: "Praxis & Logo"
            icon: 0xE3F4
            padding: 16
            Row {
                width: parent.width
                spacing: 16
                Repeater {
                    model: [{ label: "Praxisbild", url: root.picture.imageUrl || "", action: root.pickImageAction, icon: 0xE0AF },
                            { label: "Rechnungslogo", url: root.picture.invoiceLogoUrl || "", action: root.pickLogoAction, icon: 0xE3F4 }]
                    Item {
                        required property var modelData
                        objectName: "officePicture_" + modelData.label
                        width: (parent.width - 16) / 2
                        height: 157
                        EditableImage {
                            anchors.fill: parent
                            imagePath: modelData.url
                            action: modelData.action
                            defaultIcon: modelData.icon
                            backgroundColor: ThemeHelpers.secondaryColor
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            gradient: Gradient {
                                GradientStop { position: 0.55; color: "transparent" }
                                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.55) }
                            }
                        }
                        Text {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
                            text: modelData.label
                            color: "white"
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
