import QtQuick
import QtQuick.Layouts
import Halvex

// The shared components on one page, with German sample texts.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200
    readonly property int columns: wide ? 3 : 2
    readonly property real cardWidth: (width - 32 - (columns - 1) * 16) / columns

    component Card: Rectangle {
        default property alias body: column.data
        property string title
        width: page.cardWidth
        implicitHeight: column.implicitHeight + 32
        radius: 16
        color: ThemeHelpers.withAlpha("white", 0.08)
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            TextTitleMedium { text: parent.parent.title; Layout.fillWidth: true }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: columnsRow.implicitHeight + 32
        clip: true

        // Cards in columns, each card placed in the column the layout gives it.
        Row {
            id: columnsRow
            x: 16
            y: 16
            spacing: 16
            Column { id: column0; spacing: 16 }
            Column { id: column1; spacing: 16 }
            Column { id: column2; spacing: 16 }
        }

        Item {
            id: cards
            visible: false

            Card {
                id: screenCard
                title: "Liste mit Aktion"
                TooltipIfOverflowing {
                    id: cutName
                    text: "Dr. med. Annelie Hoffmann-Schwarzenberger, Fachärztin für Orthopädie"
                    forceOpen: overflowing
                    Layout.fillWidth: true
                    TextBodyMedium { text: cutName.text; maxLines: 1; wrapMode: Text.NoWrap; elide: Text.ElideRight }
                }
                Item { implicitHeight: 36; Layout.fillWidth: true }
                FloatingActionOverlay {
                    label: "Patient anlegen"
                    icon: Icons.Plus
                    pressAction: function() {}
                    Layout.fillWidth: true
                    implicitHeight: 200
                    Column {
                        spacing: 0
                        Repeater {
                            model: ["Wagner, Lena · 12.04.1988", "Öztürk, Mehmet · 03.11.1975", "Schäfer, Jonas · 27.08.2001", "Brandt, Sophie · 19.02.1969"]
                            delegate: Column {
                                required property string modelData
                                width: screenCard.width - 32
                                TextBodyMedium { text: modelData; topPadding: 8; bottomPadding: 8 }
                                DividerColored { color: ThemeHelpers.withAlpha("white", 0.3); fade: true; width: parent.width }
                            }
                        }
                    }
                }
            }

            Card {
                id: fontsCard
                title: "Schriften"
                TextDisplayMedium { text: "Praxis Sonnenhof" }
                TextTitleLarge { text: "Patientenakte Lena Wagner" }
                TextTitleMedium { text: "Rezept KG 6× · 2 Std. 30 Min." }
                TextTitleSmall { text: "Nächster Termin: " + DateTimeFormatting.formattedWeekdayWithDateTime(new Date(2025, 2, 13, 9, 30)) }
                TextBodyLarge { text: DateTimeFormatting.formattedDateLong(new Date(2025, 2, 5)) + " · KW " + DateTimeFormatting.isoWeekNumber(new Date(2025, 2, 5)) }
                TextBodyMedium { text: "Behandlung nach Kreuzband-OP, Übungen für zu Hause besprochen."; Layout.fillWidth: true }
                TextBodySmall { text: DateTimeFormatting.possessiveName("Jonas") + " Rezept läuft am " + DateTimeFormatting.formattedDate(new Date(2025, 3, 30)) + " ab."; Layout.fillWidth: true }
            }

            Card {
                id: buttonsCard
                title: "Schaltflächen"
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    ButtonPrimary { label: "Speichern"; icon: Icons.Save; pressAction: function() {} }
                    ButtonPrimary { label: "Termin anlegen"; compact: true; icon: Icons.Plus; pressAction: function() {} }
                    ButtonOutlined { label: "Abbrechen"; pressAction: function() {} }
                    ButtonSecondary { label: "Rechnung senden"; icon: Icons.Mail; pressAction: function() {} }
                    ButtonPrimary { label: "Abrechnen"; disabledHint: "Das Rezept ist noch nicht vollständig." ; pressAction: function() {} }
                    ButtonPrimary { label: "Ohne Aktion" }
                    ButtonIconTextSmall { icon: Icons.Download; label: "PDF laden"; pressAction: function() {} }
                    ButtonIconText { icon: Icons.Plus; label: "Behandlung hinzufügen"; pressAction: function() {} }
                    ButtonIconBack {}
                    ButtonIconNext { pressAction: function() {} }
                    ButtonIcon { icon: Icons.Delete; pressAction: function() {} }
                    ButtonIcon { icon: Icons.Edit }
                }
                ButtonOutlined { label: "Weiter zur Abrechnung"; alignEnd: true; accentColor: ThemeHelpers.tertiary; pressAction: function() {}; Layout.fillWidth: true }
            }

            Card {
                id: statusCard
                title: "Status und Hinweise"
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    StatusPill { label: "Bezahlt"; color: ThemeHelpers.successColor; icon: Icons.Check }
                    StatusPill { label: "Überfällig"; color: ThemeHelpers.error; icon: Icons.Warning }
                    StatusPill { label: "Entwurf"; color: ThemeHelpers.tertiary; outlined: true }
                    StatusPill { label: "Abgesagt"; color: "#6B7A80" }
                }
                Row {
                    spacing: 14
                    DotBadge { tone: MainNavBadgeTone.Error; anchors.verticalCenter: parent.verticalCenter }
                    DotBadge { tone: MainNavBadgeTone.Success; anchors.verticalCenter: parent.verticalCenter }
                    DotBadge { tone: MainNavBadgeTone.Warning; borderColor: "white"; anchors.verticalCenter: parent.verticalCenter }
                    DotBadge { tone: MainNavBadgeTone.Success; borderColor: ThemeHelpers.primaryColor; anchors.verticalCenter: parent.verticalCenter }
                    TextBodySmall { text: "3 offene Rechnungen" }
                }
                DividerColored { color: "white"; Layout.fillWidth: true }
                DividerColored { color: ThemeHelpers.tertiary; fade: true; inset: 8; Layout.fillWidth: true }
                RowLayout {
                    spacing: 16
                    TooltipDefault {
                        message: "Hat heute Geburtstag"
                        forceOpen: true
                        Icon { codePoint: Icons.Person; color: ThemeHelpers.tertiary }
                    }
                    CooldownBuilder {
                        endTime: new Date(Date.now() + 42000)
                        TextBodyMedium { text: "Erneut senden in " + parent.parent.remainingSeconds + " s" }
                    }
                }
                Item { implicitHeight: 30; Layout.fillWidth: true }
            }

            Card {
                id: toastsCard
                title: "Meldungen"
                ToastCard { Layout.fillWidth: true; title: "Termin gespeichert."; iconGlyph: ThemeHelpers.glyph(0xE668) }
                ToastCard { Layout.fillWidth: true; title: "Die Verbindung ist langsam – Änderungen werden verzögert übertragen."; color: ThemeHelpers.error; iconGlyph: ThemeHelpers.glyph(0xF083) }
                ToastCard { Layout.fillWidth: true; title: "Das Rezept wurde bereits abgerechnet – der Termin kann nicht mehr geändert werden."; color: ThemeHelpers.error; iconGlyph: ThemeHelpers.glyph(0xE615) }
                ToastCard { Layout.fillWidth: true; title: "Termin verschoben. Eine E-Mail an den Patienten liegt bereit."; iconGlyph: ThemeHelpers.glyph(0xE668); actionLabels: ["Rückgängig", "Zur E-Mail"] }
            }
        }
    }

    function placeCards() {
        const narrow = [[fontsCard, toastsCard], [buttonsCard, statusCard, screenCard], []]
        const wide = [[fontsCard, toastsCard], [buttonsCard], [statusCard, screenCard]]
        const plan = page.wide ? wide : narrow
        const columns = [column0, column1, column2]
        for (let c = 0; c < 3; ++c)
            for (const card of plan[c]) card.parent = columns[c]
    }
    onWideChanged: placeCards()
    Component.onCompleted: placeCards()

    ToastOverlay {}
}
