import QtQuick
import Halvex

// The caption bar over a screen, with the sync overlay running.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property var fakeProgress: ({ state: { isActive: true, message: "Patienten werden geladen…", progress: 0.42, counterLabel: "1.234 von 2.938 Datensätzen" } })
    WindowControlsOverlay {
        anchors.fill: parent
        SyncOverlay {
            anchors.fill: parent
            progressService: page.fakeProgress
            PracticeDocumentPaper { x: 24; y: 48; width: parent.width - 48; kind: "datenschutz"; text: "# Datenschutz\nWir schützen Ihre Daten."; place: "Hamburg"; date: new Date(2026, 11, 15) }
        }
    }
}
