import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 400
    height: 300

    TextDisplayMedium { id: display; text: "Praxis" }
    TextTitleMedium { id: title; text: "Termine" }
    TextBodyMedium { id: body; text: "Behandlung" }
    TextBodyMedium { id: bold; text: "Bezahlt"; fontWeight: 600; maxLines: 1 }
    TextBodyLarge { id: onContainer; text: "Notiz"; useOnPrimaryContainer: true }
    Icon { id: icon; codePoint: Icons.CheckMark }

    TestCase {
        name: "Theme"
        when: windowShown

        function test_bundledFamiliesAreUsed() {
            verify(ThemeHelpers.fontsLoaded)
            const families = Qt.fontFamilies()
            for (const f of ["Montserrat", "Roboto", "Advent Pro", "Material Symbols Outlined"])
                verify(families.indexOf(f) >= 0, f)
            compare(display.font.family, "Advent Pro")
            compare(display.font.pixelSize, 45)
            // The medium weight's file names itself "Montserrat Medium".
            verify(title.font.family.startsWith("Montserrat"), title.font.family)
            compare(title.font.pixelSize, 16)
            compare(body.font.family, "Roboto")
            compare(body.font.pixelSize, 14)
            compare(body.color, Qt.color("white"))
            // Roboto has no 600: the next heavier bundled weight stands in.
            compare(bold.font.weight, 700)
            compare(bold.elide, Text.ElideRight)
            compare(onContainer.color, ThemeHelpers.onPrimaryContainer)
            compare(icon.font.family, "Material Symbols Outlined")
            verify(icon.contentWidth > 10)
        }

        function test_dateTextsForViews() {
            const d = new Date(2025, 2, 5, 8, 5)
            compare(DateTimeFormatting.formattedDate(d), "05.03.2025")
            compare(DateTimeFormatting.formattedWeekdayWithDateTime(d), "Mi., 05.03. 08:05")
            compare(DateTimeFormatting.formatDurationMinutes(90), "1 Std. 30 Min.")
            compare(DateTimeFormatting.weekdayShortName(0), "MO.")
            compare(DateTimeFormatting.possessiveName("Team"), "Teams")
        }

        function test_screenShape() {
            verify(!ScreenShape.isScreenWidthSmaller(root, root.Window.width))
            verify(!ScreenShape.isScreenWidthBigger(root, root.Window.width))
            verify(ScreenShape.isScreenWidthSmaller(root, root.Window.width + 1))
            compare(ScreenShape.patientBackgroundImage(" Weiblich "), "assets/images/background/patient_female.webp")
        }
    }
}
