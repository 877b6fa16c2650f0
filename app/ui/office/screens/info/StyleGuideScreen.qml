import QtQuick
import QtQuick.Layouts
import Halvex

// The design system's building blocks with their usage counts (a manual snapshot). Every button in
// the samples does nothing.
DetailScreen {
    id: screen
    objectName: "styleGuideScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    title: "Style Guide"
    readonly property string screenKey: "style_guide"

    readonly property var colorTiles: [
        { name: "primaryColor", count: 170, color: ThemeHelpers.primaryColor, text: ThemeHelpers.onPrimary },
        { name: "primaryContainer", count: 43, color: ThemeHelpers.primaryContainer, text: ThemeHelpers.onPrimaryContainer },
        { name: "secondaryColor", count: 108, color: ThemeHelpers.secondaryColor, text: ThemeHelpers.onSecondary },
        { name: "tertiary (gelb)", count: 4, color: ThemeHelpers.tertiary, text: "black" },
        { name: "error", count: 27, color: ThemeHelpers.error, text: "white" },
        { name: "onSurface", count: 13, color: ThemeHelpers.canvasColor, text: ThemeHelpers.onSurface },
        { name: "outline", count: 1, color: ThemeHelpers.outline, text: "white" },
        { name: "outlineVariant", count: 11, color: ThemeHelpers.outlineVariant, text: ThemeHelpers.onPrimaryContainer }
    ]
    readonly property var therapistColors: ["#4FA571", "#007283", "#007AA4", "#577DBA", "#967CBE",
                                             "#C97A83", "#E0A23C", "#E07A5E", "#5D6BC0", "#9B5B8F"]
    readonly property var therapistDarkColors: ["#40845A", "#005B69", "#006283", "#466495", "#786398",
                                                 "#B64C58", "#B8822C", "#BA5C43", "#4A55A0", "#7D4673"]
    readonly property var spacings: [["xxxs", 2], ["xxs / xs", 4], ["s", 8], ["sm", 12], ["m", 16], ["ml", 20],
                                     ["l", 24], ["xl", 32], ["xxl", 44], ["xxxl", 80]]
    readonly property var radii: [["xs", 4, 3], ["s", 8, 20], ["m", 16, 61], ["ml", 20, 4], ["l", 24, 30],
                                  ["xl", 32, 21], ["xxl", 44, 6]]
    readonly property var textStyles: [
        { name: "TextDisplayMedium", count: 2, sample: "Display", style: ThemeHelpers.displayMedium },
        { name: "TextTitleLarge", count: 49, sample: "Title Large", style: ThemeHelpers.titleLarge },
        { name: "TextTitleMedium", count: 54, sample: "Title Medium", style: ThemeHelpers.titleMedium },
        { name: "TextTitleSmall", count: 15, sample: "Title Small", style: ThemeHelpers.titleSmall },
        { name: "TextBodyLarge", count: 26, sample: "Body Large", style: ThemeHelpers.bodyLarge },
        { name: "TextBodyMedium", count: 204, sample: "Body Medium", style: ThemeHelpers.bodyMedium },
        { name: "TextBodySmall", count: 79, sample: "Body Small", style: ThemeHelpers.bodySmall }
    ]

    component CountBadge: Rectangle {
        property int count: 0
        property color textColor: ThemeHelpers.onPrimary
        implicitWidth: countText.implicitWidth + 12
        implicitHeight: 20
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.2)
        TextBodySmall { id: countText; anchors.centerIn: parent; text: "×" + parent.count; color: parent.textColor }
    }
    component SampleLabel: RowLayout {
        property string name: ""
        property string badge: ""
        spacing: 8
        TextBodyMedium { text: parent.name; color: ThemeHelpers.onPrimary; fontWeight: 600 }
        Rectangle {
            visible: parent.badge !== ""
            implicitWidth: badgeText.implicitWidth + 12
            implicitHeight: 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.2)
            TextBodySmall { id: badgeText; anchors.centerIn: parent; text: parent.parent.badge; color: ThemeHelpers.onPrimary }
        }
    }
    component GroupCard: Rectangle {
        id: group
        property string title: ""
        property string subtitle: ""
        property int icon: 0
        default property alias samples: samplesColumn.data
        width: parent ? parent.width : 0
        implicitHeight: groupColumn.implicitHeight + 32
        radius: 24
        color: ThemeHelpers.primaryColor
        Column {
            id: groupColumn
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16
            Row {
                spacing: 12
                Icon { codePoint: group.icon; size: 28; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    TextTitleMedium { text: group.title; color: ThemeHelpers.onPrimary }
                    TextBodySmall { text: group.subtitle; color: ThemeHelpers.onPrimary; opacity: 0.8 }
                }
            }
            Column { id: samplesColumn; width: parent.width; spacing: 12 }
        }
    }
    component ColorTile: Rectangle {
        property string name: ""
        property int count: -1
        property color textColor: "white"
        width: 150; height: 64
        radius: 16
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.4)
        TextBodySmall { visible: parent.count >= 0; anchors { top: parent.top; right: parent.right; margins: 8 } text: "×" + parent.count; color: parent.textColor }
        TextBodySmall { anchors { bottom: parent.bottom; left: parent.left; margins: 8 } text: parent.name; color: parent.textColor; fontWeight: 600 }
    }

    body: Component {
        Column {
            id: page
            objectName: "styleGuideColumn"
            spacing: 16

            Rectangle {
                objectName: "styleGuideIntro"
                width: parent.width
                implicitHeight: intro.implicitHeight + 32
                radius: 24
                color: ThemeHelpers.secondaryColor
                Column {
                    id: intro
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 6
                    TextTitleLarge { text: "Design System"; color: ThemeHelpers.onSecondary }
                    TextBodyMedium { text: "Atomic Design · aktueller Stand"; color: ThemeHelpers.onSecondary; fontWeight: 600 }
                    TextBodyMedium {
                        width: parent.width
                        color: ThemeHelpers.onSecondary
                        text: "Atome (Farben, Abstände, Typografie) → Moleküle (Buttons, Felder, Pills) → Organismen (Sections, Tab-Menü, Bottom-Bar). Die Verwendungszahlen sind ein manueller Snapshot und müssen gelegentlich neu ermittelt werden."
                    }
                }
            }

            GroupCard {
                objectName: "groupFarben"
                title: "Farben"; subtitle: "Atome · Theme-Farbpalette (mit Verwendungen)"; icon: 0xE40A
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        objectName: "themeColorTiles"
                        model: screen.colorTiles
                        delegate: ColorTile {
                            required property var modelData
                            name: modelData.name; count: modelData.count; color: modelData.color; textColor: modelData.text
                        }
                    }
                }
                TextBodySmall { text: "Das Gelb (tertiary) wird u. a. im Geburtstags-Icon verwendet."; color: ThemeHelpers.onPrimary }
                SampleLabel { name: "Therapeutenfarben (×29)" }
                Flow {
                    width: parent.width; spacing: 8
                    Repeater {
                        objectName: "therapistColorTiles"
                        model: screen.therapistColors
                        delegate: ColorTile { required property var modelData; required property int index; width: 64; color: modelData; name: String(index) }
                    }
                }
                SampleLabel { name: "dunkel (×11)" }
                Flow {
                    width: parent.width; spacing: 8
                    Repeater {
                        objectName: "therapistDarkTiles"
                        model: screen.therapistDarkColors
                        delegate: ColorTile { required property var modelData; required property int index; width: 64; color: modelData; name: String(index) }
                    }
                }
            }

            GroupCard {
                objectName: "groupAbstaende"
                title: "Abstände"; subtitle: "VamorSize · 4px-Raster"; icon: 0xE8D4
                Repeater {
                    objectName: "spacingRows"
                    model: screen.spacings
                    delegate: Row {
                        required property var modelData
                        spacing: 12
                        TextBodyMedium { width: 120; text: parent.modelData[0] + " " + parent.modelData[1]; color: ThemeHelpers.onPrimary }
                        Rectangle { width: parent.modelData[1]; height: 12; radius: 2; color: ThemeHelpers.secondaryColor; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }

            GroupCard {
                objectName: "groupRadien"
                title: "Radien"; subtitle: "VamorBorderRadius (mit Verwendungen)"; icon: 0xE3C6
                Flow {
                    width: parent.width; spacing: 12
                    Repeater {
                        objectName: "radiusTiles"
                        model: screen.radii
                        delegate: Column {
                            required property var modelData
                            spacing: 4
                            Rectangle { width: 60; height: 60; radius: parent.modelData[1]; color: ThemeHelpers.secondaryColor }
                            TextBodySmall { text: parent.modelData[0] + " ×" + parent.modelData[2]; color: ThemeHelpers.onPrimary }
                        }
                    }
                }
            }

            GroupCard {
                objectName: "groupTypografie"
                title: "Typografie"; subtitle: "Text-Komponenten"; icon: 0xE264
                Repeater {
                    objectName: "textStyleRows"
                    model: screen.textStyles
                    delegate: Row {
                        required property var modelData
                        spacing: 12
                        ThemedText { width: 200; textStyle: parent.modelData.style; text: parent.modelData.sample; color: ThemeHelpers.onPrimary; maxLines: 1 }
                        SampleLabel { name: parent.modelData.name; badge: "×" + parent.modelData.count; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }

            GroupCard {
                objectName: "groupButtons"
                title: "Buttons"; subtitle: "Moleküle"; icon: 0xE913
                SampleLabel { name: "ButtonPrimary"; badge: "×55" }
                ButtonPrimary { label: "Primär"; pressAction: () => {} }
                SampleLabel { name: "ButtonPrimaryOutlined"; badge: "×29" }
                ButtonOutlined { label: "Outlined"; pressAction: () => {} }
                SampleLabel { name: "ButtonSecondary"; badge: "×30" }
                ButtonSecondary { label: "Sekundär"; pressAction: () => {} }
                SampleLabel { name: "ButtonSecondaryOutlined"; badge: "×12" }
                ButtonOutlined { label: "Sekundär Outlined"; accentColor: ThemeHelpers.secondaryColor; pressAction: () => {} }
            }

            GroupCard {
                objectName: "groupFelder"
                title: "Eingabefelder"; subtitle: "Moleküle"; icon: 0xE262
                SampleLabel { name: "FieldText"; badge: "×119" }
                FieldText { width: Math.min(parent.width, 360); label: "Beispiel"; initialValue: "Wert" }
                SampleLabel { name: "SectionReadField"; badge: "×32" }
                SectionReadField { objectName: "sampleReadField"; label: "Label"; value: "Wert" }
                SampleLabel { name: "SectionReadField (leer)"; badge: "×32" }
                SectionReadField { objectName: "sampleReadFieldEmpty"; label: "Label"; tapAction: () => {} }
            }

            GroupCard {
                objectName: "groupPills"
                title: "Pills & Zustände"; subtitle: "Atome"; icon: 0xE892
                SampleLabel { name: "StatusPill"; badge: "×14" }
                Row {
                    spacing: 8
                    StatusPill { label: "Gefüllt"; color: ThemeHelpers.primaryContainer; icon: Icons.Check }
                    StatusPill { label: "Outline"; color: ThemeHelpers.onPrimary; outlined: true }
                }
                SampleLabel { name: "TextEmptyList"; badge: "×32" }
                TextBodyMedium { text: "Keine Einträge"; color: ThemeHelpers.onPrimary; opacity: 0.7 }
                SampleLabel { name: "TextEmptyListOnPrimary"; badge: "×4" }
                TextBodyMedium { text: "Keine Einträge"; color: ThemeHelpers.onPrimary }
            }

            GroupCard {
                objectName: "groupOrganismen"
                title: "Organismen"; subtitle: "Sections, Tab-Menü, Bottom-Bar"; icon: 0xE8F1
                SampleLabel { name: "Section (dark = true, Standard)"; badge: "alpha 150" }
                Section {
                    objectName: "sampleSectionDark"
                    width: parent.width
                    title: "Section"
                    subtitle: "mit Icon & Untertitel"
                    icon: Icons.Info
                    padding: 16
                    TextBodyMedium { text: "Inhalt"; color: ThemeHelpers.onPrimary }
                }
                SampleLabel { name: "Section (dark = false, Edit/Handlungsbedarf)"; badge: "alpha 215" }
                Section {
                    objectName: "sampleSectionLight"
                    width: parent.width
                    darkSurface: false
                    title: "Section hell"
                    padding: 8
                }
                SampleLabel { name: "Section (color-Override, nur Therapeuten-Screen)"; badge: "alpha 215" }
                Section {
                    objectName: "sampleSectionTinted"
                    width: parent.width
                    color: ThemeHelpers.secondaryColor
                    title: "Section eingefärbt"
                    padding: 8
                }
                SampleLabel { name: "DetailTabBar (Tab-Menü)"; badge: "×3" }
                DetailTabBar {
                    objectName: "sampleTabBar"
                    width: parent.width
                    tabs: [{ label: "Eins", icon: Icons.Person }, { label: "Zwei", icon: Icons.Event }, { label: "Drei", icon: Icons.Mail }]
                    selection: TabSelection { count: 3 }
                    screenWidth: screen.screenWidth
                }
                SampleLabel { name: "BarBottomBlurred (Bottom-Bar)"; badge: "×2" }
                BarBottomBlurred {
                    objectName: "sampleBottomBar"
                    width: parent.width
                    portrait: false
                    hideBackButton: true
                    barColor: ThemeHelpers.secondaryColor
                    action1Label: "Abbrechen"
                    action1Icon: Icons.Close
                    action1: () => {}
                    primaryActionLabel: "Speichern"
                    primaryActionIcon: Icons.Save
                    primaryAction: () => {}
                    screenWidth: screen.screenWidth
                }
            }
        }
    }
}
