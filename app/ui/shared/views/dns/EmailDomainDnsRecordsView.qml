import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The DNS records of the sender domain with the hint how to enter them; only as high as it needs up to
// maxHeight, above which the cards scroll.
Column {
    id: root
    objectName: "emailDomainDnsRecordsView"

    property var records: []
    property real maxHeight: 420

    spacing: 16

    TextBodySmall {
        width: parent.width
        wrapMode: Text.WordWrap
        color: ThemeHelpers.onPrimary
        text: "Trage diese Einträge in die DNS-Verwaltung deiner Domain ein. Sobald sie aktiv sind, tippe auf \"Domain verifizieren\"."
    }
    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(cards.implicitHeight, root.maxHeight)
        contentHeight: cards.implicitHeight
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        Column {
            id: cards
            width: scroller.width
            spacing: 8
            Repeater {
                model: root.records
                DnsRecordCard {
                    required property var modelData
                    record: modelData
                }
            }
        }
    }
}
