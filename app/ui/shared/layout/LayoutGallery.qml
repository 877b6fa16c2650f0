import QtQuick
import Halvex

// Every view of the layout kit with German sample data, one page at a time (`page`): "basics"
// (text styles, icons, sections, read fields, wizard kit, tile rows), "detail" (a detail page with
// breadcrumbs and bottom actions), "detailTabs" (a detail page with tabs), "table" (a table card) and
// "tabbed" (a tabbed main area with the floating search bar).
Item {
    id: gallery
    property string page: "basics"
    readonly property bool wide: width >= 1200

    Loader {
        anchors.fill: parent
        sourceComponent: gallery.page === "detail" ? detailPage
                         : gallery.page === "detailTabs" ? detailTabsPage
                         : gallery.page === "table" ? tablePage
                         : gallery.page === "tabbed" ? tabbedPage : basicsPage
    }

    Component {
        id: basicsPage
        SystemUiOverlayThemed {
            showBackgroundImage: true
            Flickable {
                anchors.fill: parent
                contentHeight: columns.height + 48
                Row {
                    id: columns
                    x: 16
                    y: 24
                    spacing: 16
                    readonly property real columnWidth: (gallery.width - 48) / 2
                    Column {
                        width: columns.columnWidth
                        spacing: 12
                        Section {
                            width: parent.width
                            title: "Textstile"
                            subtitle: "Alle Stile der Oberfläche"
                            icon: Icons.Info
                            counter: 12
                            padding: 16
                            Column {
                                width: parent.width
                                spacing: 4
                                TextDisplayMedium { text: "Praxis Sonnenhof" }
                                TextTitleLarge { text: "Titel groß" }
                                TextTitleMedium { text: "Titel mittel" }
                                TextTitleSmall { text: "Titel klein, fett"; fontWeight: Font.Bold }
                                TextBodyLarge { text: "Fließtext groß" }
                                TextBodyMedium { text: "Fließtext mittel, kursiv"; italic: true }
                                TextBodyMedium { text: "Storniert am 12.03.2026"; strikeThrough: true; color: "#FFB4AB" }
                                TextBodySmall { width: parent.width; maxLines: 1; text: "Ein sehr langer Hinweistext, der nach einer Zeile mit Auslassungspunkten endet, weil er nicht passt." }
                                Row {
                                    spacing: 8
                                    IconM { codePoint: Icons.Event }
                                    IconML { codePoint: Icons.Person }
                                    IconL { codePoint: Icons.Mail }
                                    VamorIcon { codePoint: Icons.Euro; size: 32 }
                                }
                            }
                        }
                        Section {
                            width: parent.width
                            title: "Stammdaten"
                            padding: 16
                            trailing: Component { ButtonIcon { icon: Icons.Edit; pressAction: function() {} } }
                            Column {
                                width: parent.width
                                SectionReadField { label: "Name"; value: "Lena Wagner" }
                                SectionDivider {}
                                SectionReadField { label: "Telefon"; value: "   "; tapAction: function() {} }
                                SectionDivider {}
                                SectionReadField { label: "Notiz"; placeholder: "Notiz erstellen"; tapAction: function() {} }
                            }
                        }
                        Section {
                            width: parent.width
                            darkSurface: false
                            title: "Heller Abschnitt"
                            subtitle: "Auf dem hellen Untergrund"
                            roundBottom: false
                            roundRight: false
                            padding: 16
                            TextEmptyList { message: "Noch keine Termine"; icon: Icons.Event }
                        }
                        Section {
                            width: parent.width
                            color: "#FFD54F"
                            title: "Farbiger Abschnitt"
                            subtitle: "Helle Farbe: dunkle Schrift"
                            cornerSize: 2
                            padding: 16
                            TextBodyMedium { text: "Eckenradius 16"; onPrimaryContainer: true }
                        }
                    }
                    Column {
                        width: columns.columnWidth
                        spacing: 12
                        Section {
                            width: parent.width
                            darkSurface: false
                            blurred: false
                            WizardStepShell {
                                icon: Icons.Lock
                                eyebrow: "Rechtliches"
                                title: "Bedingungen bestätigen"
                                description: "Bitte lesen und bestätigen Sie die Nutzungsbedingungen."
                                Column {
                                    width: parent.width
                                    spacing: 12
                                    WizardChoiceCard { icon: Icons.Person; title: "Sie"; description: "Förmliche Ansprache der Patienten"; selected: true }
                                    WizardChoiceCard { icon: Icons.Person; title: "Du"; description: "Persönliche Ansprache" }
                                    Row {
                                        spacing: 8
                                        WizardChoiceChip { label: "Physiotherapie"; selected: true }
                                        WizardChoiceChip { label: "Heilpraktiker" }
                                    }
                                }
                            }
                        }
                        WizardProgressBar { fraction: 0.4; label: "Schritt 2 von 5" }
                        ExpandedTileRows {
                            tiles: [tile, tile, tile, tile, tile]
                        }
                        Section {
                            width: parent.width
                            title: "Leer"
                            padding: 8
                            TextEmptyListOnPrimary { message: "Keine Rechnungen vorhanden"; icon: Icons.Euro }
                        }
                    }
                }
            }
            Component {
                id: tile
                Section { height: 64; cornerSize: 2; padding: 16; TextTitleSmall { text: "Mo" } }
            }
        }
    }

    Component {
        id: sampleBody
        Column {
            spacing: 16
            Section {
                width: parent.width
                title: "Verordnung"
                subtitle: "Kassenrezept vom 02.03.2026"
                icon: Icons.Info
                padding: 16
                Column {
                    width: parent.width
                    SectionReadField { label: "Heilmittel"; value: "KG, 6 × 20 Min." }
                    SectionReadField { label: "Diagnose"; value: "M54.5 Kreuzschmerz" }
                    SectionReadField { label: "Bemerkung"; tapAction: function() {} }
                }
            }
            Section {
                width: parent.width
                title: "Termine"
                counter: 3
                padding: 16
                Column {
                    width: parent.width
                    Repeater {
                        model: ["Mo., 09.03. 08:00", "Do., 12.03. 10:30", "Mo., 16.03. 08:00"]
                        TextBodyMedium { required property string modelData; text: modelData; color: ThemeHelpers.onPrimary }
                    }
                }
            }
            Repeater {
                model: 4
                Section { width: parent.width; height: 120; title: "Weitere Angaben"; padding: 16 }
            }
        }
    }

    Component {
        id: detailPage
        DetailScreen {
            id: detail
            heroTag: "prescription_7"
            title: "Verordnung Lena Wagner"
            breadcrumbId: "prescription_7"
            breadcrumbLabel: "Verordnung"
            body: sampleBody
            showScrollToBottom: true
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: function() {}
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: function() {}
            action4Label: "Drucken"
            action4Icon: Icons.Print
            action4: function() {}
            Component.onCompleted: {
                trail.rootMenuTitle = "Patienten"
                gallery.seedTrail()
            }
        }
    }

    Component {
        id: detailTabsPage
        DetailScreen {
            heroTag: "patient_3"
            title: "Lena Wagner"
            tabs: [
                { label: "Übersicht", icon: Icons.Person },
                { label: "Verordnungen", icon: Icons.Info, badge: { tone: 0, count: 2 } },
                { label: "Termine", icon: Icons.Event },
                { label: "E-Mails", icon: Icons.Mail, badge: { tone: 1 } }
            ]
            tabViews: [sampleBodyScroll, emptyTab, emptyTab, emptyTab]
            tabBackgroundImage: "assets/images/background/therapist_male.webp"
            tabBackgroundTint: ThemeHelpers.primaryColor
            primaryActionLabel: "Schließen"
            primaryActionIcon: Icons.Close
            primaryAction: function() {}
        }
    }
    Component {
        id: sampleBodyScroll
        Flickable {
            contentHeight: inner.height + 120
            clip: true
            Loader { id: inner; x: 16; y: 16; width: parent.width - 32; sourceComponent: sampleBody }
        }
    }
    Component {
        id: emptyTab
        TextEmptyListOnPrimary { message: "Noch nichts vorhanden"; icon: Icons.Info }
    }

    function seedTrail() {
        const t = Qt.createQmlObject('import Halvex; DetailTrail { breadcrumbId: "patient_3"; label: "Lena Wagner" }', gallery)
        t.activate()
    }

    Component {
        id: tablePage
        SystemUiOverlayThemed {
            showBackgroundImage: true
            ShrinkableTableSection {
                anchors.fill: parent
                anchors.topMargin: 24
                table: Component {
                    Item {
                        implicitHeight: header.height + list.contentHeight + 8
                        ListView {
                            id: list
                            anchors.fill: parent
                            topMargin: 66
                            bottomMargin: 8
                            clip: true
                            reuseItems: true
                            model: gallery.sampleRows
                            delegate: Column {
                                required property var modelData
                                width: ListView.view.width
                                TableBodyRow {
                                    cells: [
                                        { text: modelData.name, avatar: true, weight: 2 },
                                        { text: modelData.date, weight: 1 },
                                        { text: modelData.amount, weight: 1, strikeThrough: modelData.cancelled, minScreenWidth: 950 },
                                        { text: modelData.status, weight: 1, badge: { tone: modelData.cancelled ? 0 : 1 }, minScreenWidth: 1150 },
                                        { editAction: true, onAction: function() {} },
                                        { deleteAction: true, onAction: function() {} }
                                    ]
                                    tapAction: function() {}
                                    textColor: ThemeHelpers.onPrimary
                                    hovered: modelData.name === "Jonas Becker"
                                }
                                TableRowDivider {}
                            }
                        }
                        TableHeader {
                            id: header
                            sortedIndex: 1
                            columns: [
                                { title: "Patient", weight: 2, sortable: true, avatarGap: false },
                                { title: "Datum", weight: 1, sortable: true },
                                { title: "Betrag", weight: 1, minScreenWidth: 950, badgeCount: 3, badgeTooltip: "3 überfällig" },
                                { title: "Status", weight: 1, minScreenWidth: 1150 },
                                { title: "", width: 40 },
                                { title: "", width: 40 }
                            ]
                        }
                    }
                }
                action: Component {
                    ButtonPrimary { label: "Rechnung erstellen"; icon: Icons.Plus; pressAction: function() {} }
                }
            }
        }
    }
    readonly property var sampleRows: [
        { name: "Lena Wagner", date: "02.03.2026", amount: "124,50 €", status: "Offen", cancelled: false },
        { name: "Jonas Becker", date: "27.02.2026", amount: "89,00 €", status: "Bezahlt", cancelled: false },
        { name: "Ülker Demir", date: "20.02.2026", amount: "45,00 €", status: "Storniert", cancelled: true },
        { name: "Marie-Luise Hoffmann", date: "14.02.2026", amount: "210,00 €", status: "Offen", cancelled: false }
    ]

    Component {
        id: tabbedPage
        Item {
            TabBarBlurredLayout {
                anchors.fill: parent
                tabs: [{ label: "Posteingang", icon: Icons.Mail }, { label: "Vorlagen", icon: Icons.Edit }, { label: "Versand", icon: Icons.Schedule }]
                tabViews: [searchTab, emptyTab, emptyTab]
                backgroundImage: "assets/images/background/therapist_male.webp"
                tabBarCornerRadius: 44
            }
        }
    }
    Component {
        id: searchTab
        Item {
            TextController { id: searchText }
            ToolbarFloatingSearchAdd {
                heroTag: "patient_null"
                addLabel: "Patient erstellen"
                addAction: function() {}
                controller: searchText
                filterAction: function() {}
            }
        }
    }
}
