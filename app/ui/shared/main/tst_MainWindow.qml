import QtQuick
import QtQuick.Controls
import QtTest
import Halvex

// The window's root: the boot-error page and the caption bar above every popup, offscreen.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: mainComponent
        Main { anchors.fill: parent }
    }

    // A popup over the whole window, as a menu or tooltip lies in the window's popup layer.
    Component {
        id: coverComponent
        Popup {
            parent: Overlay.overlay
            x: 0
            y: 0
            width: top.width
            height: top.height
            modal: true
            closePolicy: Popup.NoAutoClose
            padding: 0
            background: Rectangle { color: "#FF0000" }
        }
    }

    TestCase {
        name: "MainWindow"
        when: windowShown

        function cleanup() {
            startup.phase = ""
            startup.errorText = ""
            if (top.Window.window.visibility === Window.Maximized) top.Window.window.showNormal()
        }

        function pixel(x, y) {
            const image = grabImage(top)
            return image.pixel(x, y)
        }

        function test_bootErrorIsTheWindowsOnlyPage() {
            startup.errorText = "Die lokale Datenbank konnte nicht geöffnet werden: file is not a database"
            startup.phase = "bootError"
            const main = createTemporaryObject(mainComponent, top)
            const page = findChild(main, "bootError")
            verify(page, "the boot-error page is shown")
            tryVerify(() => page.visible && page.height > 0)
            compare(findChild(page, "bootErrorText").text, startup.errorText)
            verify(findChild(page, "bootErrorHint").text.startsWith("Bitte starte den Rechner neu"))
            verify(!findChild(main, "rootView"), "no root view without a start")
            verify(!findChild(main, "splash"))
            // The page fills the window; the caption bar lies over its top-right corner only.
            const bar = findChild(top.Window.window.contentItem, "captionBar")
            verify(bar)
            verify(findChild(bar, "closeButton"))
            waitForRendering(main)
            compare(pixel(5, 16), Qt.color("#06675F"), "the page's top-left corner")
            compare(pixel(5, 300), Qt.color("#06675F"), "page")
            verify(isPlate(pixel(top.width - 134, 4)), "the buttons' light plate")
            verify(pixel(top.width - 23, 16).r < 0.5, "the close glyph's dark ink on the plate")
            // A later phase replaces the page.
            startup.phase = "update"
            tryVerify(() => findChild(main, "updateScreen") !== null)
            tryVerify(() => !findChild(main, "bootError"))
        }

        // The light plate behind the caption buttons, whatever lies below it.
        function isPlate(c) { return c.r > 0.9 && c.g > 0.9 && c.b > 0.9 }

        function test_captionBarLiesAboveEveryPopupInTheTopRightCorner() {
            const main = createTemporaryObject(mainComponent, top)
            const bar = findChild(top.Window.window.contentItem, "captionBar")
            verify(bar)
            compare(bar.height, 32)
            const origin = bar.mapToItem(top, 0, 0)
            compare(origin.y, 0)
            compare(origin.x + bar.width, top.width)
            verify(bar.width < 320, "a small bar, not a strip: " + bar.width)
            const cover = createTemporaryObject(coverComponent, top)
            cover.open()
            tryCompare(cover, "opened", true)
            waitForRendering(main)
            // The popup covers the page, also its top-left corner, not the bar.
            compare(pixel(400, 300), Qt.color("#FF0000"))
            compare(pixel(5, 16), Qt.color("#FF0000"))
            verify(isPlate(pixel(top.width - 134, 4)))
            verify(pixel(top.width - 23, 16).r < 0.5)
            // A dialog of the dialog layer too.
            DialogHost.showDialog("DialogAlert", { title: "Termin verschieben?", message: "Der Termin liegt in der Vergangenheit." })
            tryVerify(() => DialogHost.openCount > 0)
            waitForRendering(main)
            verify(isPlate(pixel(top.width - 134, 4)))
            // Its buttons take clicks past the modal popup.
            const button = findChild(bar, "maximizeButton")
            verify(button)
            mouseClick(button)
            tryCompare(top.Window.window, "visibility", Window.Maximized)
            DialogHost.dismissAll()
            cover.close()
        }
    }
}
