import QtQuick
import QtTest
import Halvex
import HalvexTest

// The update and import overlays over a child, the update screen and the offline banner.
Item {
    id: top
    width: 900
    height: 700

    TestServices { id: services }

    Component {
        id: stacked
        ForceUpdateOverlay {
            anchors.fill: parent
            ImportModeOverlay {
                anchors.fill: parent
                Rectangle { objectName: "child"; anchors.fill: parent; color: "white" }
            }
        }
    }

    Component { id: banner; ConnectionError { width: 400 } }
    Component { id: screen; ForceUpdateScreen { anchors.fill: parent; message: "   " } }

    TestCase {
        name: "BlockingOverlays"
        when: windowShown

        function test_aaWithoutServicesTheChildAloneShows() {
            const o = createTemporaryObject(stacked, top)
            verify(!o.blocking)
            verify(findChild(o, "forceUpdateScreen") === null)
            verify(findChild(o, "importModeScreen") === null)
            verify(findChild(o, "child").visible)
        }

        function test_theUpdateScreenCoversEverythingWhileRequired() {
            services.setUpdateRequired(false)
            services.setImportRunning(true)
            const o = createTemporaryObject(stacked, top)
            verify(!o.blocking)
            verify(findChild(o, "importModeScreen") !== null, "the import screen covers the child")
            services.setUpdateRequired(true, "Version 2.0 ist da.")
            tryVerify(() => findChild(o, "forceUpdateScreen") !== null)
            compare(findChild(o, "forceUpdateText").text, "Version 2.0 ist da.")
            services.setImportRunning(false)
            tryVerify(() => findChild(o, "importModeScreen") === null, 5000, "it goes away without any action")
            services.setUpdateRequired(false)
            tryVerify(() => findChild(o, "forceUpdateScreen") === null, 5000, "a later check lifts the block")
        }

        function test_theUpdateScreenStartsTheDownloadOnce() {
            const s = createTemporaryObject(screen, top)
            compare(findChild(s, "forceUpdateText").text,
                    "Diese Version von halvex wird nicht mehr unterstützt. Bitte aktualisiere die App, um weiterzuarbeiten.")
            verify(findChild(s, "updateNowButton").visible)
            verify(!findChild(s, "downloadProgress").visible)
            s.viewModel.openDownload("")
            verify(!findChild(s, "updateNowButton").visible)
            verify(findChild(s, "downloadProgress").visible)
            verify(!findChild(s, "retryDownloadButton").visible, "the retry comes after 30 s")
            verify(!s.canLeave())
        }

        function test_theOfflineBanner() {
            const b = createTemporaryObject(banner, top)
            compare(b.children[0].text, "Keine Verbindung: Offlinemodus")
            compare(b.color, ThemeHelpers.error)
        }
    }
}
