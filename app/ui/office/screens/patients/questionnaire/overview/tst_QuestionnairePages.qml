import QtQuick
import QtTest
import Halvex
import HalvexTest

// The questionnaire's pages over the samples: the overview's steps and numbers, the master-data cards in
// edit mode with the choices of this page, the anamnesis page's default questions and a practice's form
// with its marks; Escape leaves none of them; the completion page's texts.
Item {
    id: root
    width: 1200
    height: 900

    TestQuestionnaire { id: samples }
    Component { id: overviewComponent; PatientFormOverviewScreen { anchors.fill: parent; model: null } }
    Component { id: masterDataComponent; PatientQuestionnaireScreen { anchors.fill: parent; model: null } }
    Component { id: anamneseComponent; PatientAnamneseScreen { anchors.fill: parent; model: null } }
    Component { id: completeComponent; PatientQuestionnaireCompleteScreen { anchors.fill: parent } }
    DialogLayer {}

    QtObject {
        id: stack
        property int depth: 2
        property int pops: 0
        function pop() { pops++ }
    }

    TestCase {
        name: "QuestionnairePages"
        when: windowShown

        function init() { stack.pops = 0 }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function open(component, sample, variant) {
            const screen = createTemporaryObject(component, root, { navigator: stack })
            screen.model = sample(variant, screen)
            waitForRendering(screen)
            return screen
        }
        function texts(item, out) {
            if (item.text !== undefined && typeof item.text === "string" && item.visible) out.push(item.text)
            for (let i = 0; i < item.children.length; ++i) texts(item.children[i], out)
            return out
        }
        function pressEscape(screen) {
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(stack.pops, 0)
        }

        function test_overviewListsTheStepsWithTheirNumbers() {
            const screen = open(overviewComponent, samples.overview, "documents")
            compare(screen.model.title, "1/4  Ida Brandt")
            const shown = texts(screen, [])
            verify(shown.indexOf("Willkommen") >= 0)
            verify(shown.indexOf("Dokumente unterschreiben") >= 0)
            verify(shown.indexOf("Bitte fülle diese Daten aus, damit wir uns in der Praxis Zeit sparen und gleich loslegen können:") >= 0)
            verify(shown.indexOf("Deine Daten sind verschlüsselt") >= 0)
            compare(findChild(screen, "stepTile_anamnesis").number, 3)
            pressEscape(screen)

            const twoPages = open(overviewComponent, samples.overview, "short")
            compare(twoPages.model.title, "1/2  Ida Brandt")
            verify(findChild(twoPages, "stepTile_documents") === null)
            compare(findChild(twoPages, "stepTile_masterData").number, 1)

            const formal = open(overviewComponent, samples.overview, "formal")
            verify(texts(formal, []).indexOf("Ihre Daten sind verschlüsselt") >= 0)
        }

        function test_masterDataShowsTheCardsInEditModeWithoutTheTherapist() {
            const screen = open(masterDataComponent, samples.masterData, "filled")
            compare(screen.model.title, "3/4  Ida Brandt")
            compare(screen.model.mainLabel, "Weiter")
            verify(findChild(screen, "editFirstName") !== null)
            compare(findChild(screen, "editFirstName").text, "Ida")
            compare(findChild(screen, "editCity").text, "Freiburg im Breisgau")
            compare(findChild(screen, "editTitle").valueText, "Frau")
            verify(!findChild(screen, "editTherapist").visible)
            verify(findChild(screen, "editDoctor").visible)
            verify(findChild(screen, "referralName") !== null)
            // Typing into the insurer field narrows the list by containment.
            findChild(screen, "editFirstName").controller.text = "Ida"
            screen.model.text("insuranceCompany").text = "bkk"
            verify(screen.model.form.insuranceSuggestions.length > 10)
            verify(screen.model.form.insuranceSuggestions.indexOf("Salus BKK") >= 0)
            pressEscape(screen)

            const priv = open(masterDataComponent, samples.masterData, "private")
            verify(priv.model.form.isPrivate)
            verify(priv.model.form.beihilfe)
        }

        // Each card's field is checked as on the patient page once the patient has typed into it and
        // left it; the message goes as soon as the entry is valid. Untouched fields show nothing.
        function test_masterDataChecksAFieldOnceTouched() {
            const screen = open(masterDataComponent, samples.masterData, "filled")
            const cases = [
                { field: "editEmail", typed: "joerg@mueller", fix: ".de", message: "Bitte eine gültige E-Mail-Adresse eingeben." },
                { field: "editPhone", typed: "abc", fix: "", message: "Bitte eine gültige Telefonnummer eingeben." },
                { field: "editLastName", typed: "", fix: "Brandt", message: "Pflichtfeld" },
            ]
            const city = findChild(screen, "editCity")
            for (const c of cases) {
                const field = findChild(screen, c.field)
                verify(field !== null, c.field)
                compare(field.errorText, "", c.field + " untouched")
                field.focusInput()
                tryVerify(() => field.inputHasFocus)
                keySequence(StandardKey.SelectAll)
                keyClick(Qt.Key_Backspace)
                for (let i = 0; i < c.typed.length; ++i) keyClick(c.typed[i])
                city.focusInput()
                tryCompare(field, "errorText", c.message, 10000, c.field)
                field.focusInput()
                tryVerify(() => field.inputHasFocus)
                keyClick(Qt.Key_End)
                if (c.fix === "") keySequence(StandardKey.SelectAll)
                if (c.fix === "") keyClick(Qt.Key_Backspace)
                for (let i = 0; i < c.fix.length; ++i) keyClick(c.fix[i])
                tryCompare(field, "errorText", "", 10000, c.field + " fixed")
            }
            compare(city.errorText, "")
        }

        function test_anamneseDefaultQuestionsAndAFormWithItsMarks() {
            const screen = open(anamneseComponent, samples.anamnese, "default")
            compare(screen.model.title, "4/4  Anamnese")
            compare(screen.model.mainLabel, "Fertig")
            verify(findChild(screen, "previousConditionsSection").visible)
            verify(findChild(screen, "professionSection").visible)
            compare(findChild(screen, "activityLevel").valueText, "Bitte auswählen")
            verify(findChild(screen, "complaintsSection").visible)
            compare(screen.model.conditionChoices[screen.model.conditionChoices.length - 1], "Schwangerschaft")
            pressEscape(screen)

            const form = open(anamneseComponent, samples.anamnese, "form")
            tryVerify(() => form.model.usesForm)
            verify(!findChild(form, "previousConditionsSection").visible)
            verify(findChild(form, "dynamicAnamnesisSection").visible)
            form.model.pressMain()
            tryVerify(() => form.model.state.missingCustomFieldIds.length > 0)
        }

        function test_completionPageTextsAndItsButton() {
            const screen = createTemporaryObject(completeComponent, root)
            waitForRendering(screen)
            const shown = texts(screen, [])
            verify(shown.indexOf("Fragebogen abgeschlossen") >= 0)
            verify(shown.indexOf("Bitte gib das Tablet an der Rezeption oder bei einem Therapeuten ab.") >= 0)
            compare(findChild(screen, "unlockButton").label, "Gerät entsperren")
        }
    }
}
