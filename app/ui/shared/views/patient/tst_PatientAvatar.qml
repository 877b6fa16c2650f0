import QtQuick
import QtTest
import Halvex

Rectangle {
    id: top
    width: 400
    height: 300
    color: "#123456"

    Component { id: avatar; PatientAvatar { size: 80 } }

    function findByName(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const f = findByName(item.children[i], name)
            if (f) return f
        }
        return null
    }

    TestCase {
        name: "PatientAvatar"
        when: windowShown

        function test_initials_data() {
            return [
                { tag: "first and last name", patient: { firstName: "lena", lastName: "weiß" }, initials: "LW" },
                { tag: "no first name", patient: { firstName: "", lastName: "ößer" }, initials: "Ö" },
                { tag: "sharp s stays one letter", patient: { firstName: "ßabine", lastName: "" }, initials: "ß" },
                { tag: "no patient", patient: null, initials: "" },
            ]
        }
        function test_initials(row) {
            const a = createTemporaryObject(avatar, top, { patient: row.patient })
            compare(a.initials, row.initials)
            const fallback = findByName(a, "avatarFallback")
            verify(fallback)
            compare(fallback.color, ThemeHelpers.secondaryColor)
            const text = findByName(a, "avatarInitials")
            compare(text.text, row.initials)
            compare(text.color, ThemeHelpers.onSecondary)
            compare(text.font.pixelSize, Math.round(80 * 0.32))
            compare(text.font.weight, ThemeHelpers.styledFont(ThemeHelpers.bodyMedium, 600, false).weight)  // 600 as the bundled fonts give it
            compare(text.maximumLineCount, 1)
            verify(!findByName(a, "avatarPicture").active)  // no address: no picture is asked for
        }

        function test_fallbackIsAClippedCircleInTheBackgroundColour() {
            const a = createTemporaryObject(avatar, top, { x: 20, y: 20, patient: null, backgroundColor: "#C34A36" })
            waitForRendering(a)
            const image = grabImage(a)
            compare(image.pixel(40, 40), Qt.color("#C34A36"))  // an empty disc
            compare(image.pixel(2, 2), top.color)              // outside the circle
            compare(image.pixel(78, 78), top.color)
            compare(image.pixel(40, 2), Qt.color("#C34A36"))
        }

        function test_pictureCoversTheDiscAndKeepsTheCircle() {
            const a = createTemporaryObject(avatar, top, {
                x: 20, y: 20, patient: { firstName: "Lena", lastName: "Weiß", imageUrl: "asset://assets/images/demo/therapeutin.webp" } })
            const picture = findByName(a, "picture")
            verify(picture)
            tryCompare(picture, "status", "ready")
            compare(picture.fillMode, PictureView.Cover)
            compare(picture.radius, 40)
            compare(picture.width, 80)
            verify(!findByName(a, "avatarFallback"))
            waitForRendering(a)
            const image = grabImage(a)
            compare(image.pixel(2, 2), top.color)
            verify(!Qt.colorEqual(image.pixel(40, 40), ThemeHelpers.secondaryColor))
        }

        function test_initialsWhileLoadingAndOnFailure_data() {
            return [
                { tag: "missing asset", url: "asset://assets/images/fehlt.webp" },
                { tag: "undecodable data", url: "data:image/png;base64,AAAA" },
                { tag: "address of another host", url: "https://example.org/patients/1/avatar_1.jpg" },
            ]
        }
        function test_initialsWhileLoadingAndOnFailure(row) {
            const a = createTemporaryObject(avatar, top, { patient: { firstName: "Max", lastName: "Bär", imageUrl: row.url } })
            const picture = findByName(a, "picture")
            verify(picture)
            // While the picture loads, and once it failed, the initials stand in its place.
            if (picture.status === "loading") compare(findByName(a, "avatarInitials").text, "MB")
            tryCompare(picture, "status", "error")
            const fallback = findByName(a, "avatarFallback")
            verify(fallback)
            verify(fallback.visible)
            compare(findByName(a, "avatarInitials").text, "MB")
        }
    }
}
