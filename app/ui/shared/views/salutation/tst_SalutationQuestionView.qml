import QtQuick
import QtTest
import Halvex

Item {
    id: testCase
    width: 480
    height: 400

    Component {
        id: viewComponent
        SalutationQuestionView { width: 420 }
    }

    TestCase {
        name: "SalutationQuestionView"
        when: windowShown

        function test_textsAndCardsInOrder() {
            const view = createTemporaryObject(viewComponent, testCase)
            compare(findChild(view, "salutationQuestionTitle").text, "Wie möchten Sie angesprochen werden?")
            compare(findChild(view, "salutationQuestionHint").text,
                    "Ihre Praxis fragt einmal nach — die Antwort gilt für alle Nachrichten und Formulare.")
            const du = findChild(view, "salutationInformalCard")
            const sie = findChild(view, "salutationFormalCard")
            compare(du.title, "Du")
            compare(sie.title, "Sie")
            verify(du.description.startsWith("Locker und persönlich. „"))
            verify(du.description.indexOf("dein Termin …“") > 0)
            verify(sie.description.startsWith("Formell und klassisch. „Guten Tag Frau "))
            verify(sie.description.indexOf("Ihr Termin …“") > 0)
            compare(du.icon, Icons.Person)
            // Spacing: 4 px under the title, 16 px above the first card, 8 px between the cards.
            const title = findChild(view, "salutationQuestionTitle")
            const hint = findChild(view, "salutationQuestionHint")
            const top = (item) => item.mapToItem(view, 0, 0).y
            compare(top(hint) - (top(title) + title.height), 4)
            compare(top(du) - (top(hint) + hint.height), 16)
            compare(top(sie) - (top(du) + du.height), 8)
            verify(du.height > 0 && sie.height > 0)
        }

        function test_selectionFollowsTheGivenValue_data() {
            return [
                { tag: "nothing", selected: "", du: false, sie: false },
                { tag: "informal", selected: "informal", du: true, sie: false },
                { tag: "formal", selected: "formal", du: false, sie: true },
            ]
        }
        function test_selectionFollowsTheGivenValue(data) {
            const view = createTemporaryObject(viewComponent, testCase, { selected: data.selected })
            compare(findChild(view, "salutationInformalCard").selected, data.du)
            compare(findChild(view, "salutationFormalCard").selected, data.sie)
        }

        function test_aTapReportsTheValueAndStoresNothing() {
            const chosen = []
            const view = createTemporaryObject(viewComponent, testCase, { selectAction: function (v) { chosen.push(v) } })
            waitForRendering(view)
            mouseClick(findChild(view, "salutationFormalCard"))
            mouseClick(findChild(view, "salutationInformalCard"))
            compare(chosen, ["formal", "informal"])
            // The view's own selection is its user's business.
            compare(view.selected, "")
            compare(findChild(view, "salutationFormalCard").selected, false)
            // Without a callback a tap does nothing.
            const bare = createTemporaryObject(viewComponent, testCase, { y: 200 })
            mouseClick(findChild(bare, "salutationFormalCard"))
        }

        function test_questionTextsOnPrimaryForADarkSurface() {
            const light = createTemporaryObject(viewComponent, testCase)
            const dark = createTemporaryObject(viewComponent, testCase, { onPrimaryText: true })
            verify(Qt.colorEqual(findChild(dark, "salutationQuestionTitle").color, ThemeHelpers.onPrimary))
            verify(Qt.colorEqual(findChild(dark, "salutationQuestionHint").color, ThemeHelpers.onPrimary))
            verify(!Qt.colorEqual(findChild(light, "salutationQuestionTitle").color, ThemeHelpers.onPrimary))
            // The cards keep a light ground there.
            const ground = findChild(dark, "salutationFormalCard").parent.children[0]
            verify(ground.visible && Qt.colorEqual(ground.color, ThemeHelpers.onPrimary))
            verify(!findChild(light, "salutationFormalCard").parent.children[0].visible)
        }
    }
}
