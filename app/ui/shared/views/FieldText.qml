import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The text input of the forms and, with readMode, the read presentation of a text value (label
// above value, with copy, call, WhatsApp, mail and map actions on contact values). The text lives
// in the caller's controller when one is given (the field never deletes it), else in the field's
// own, started from initialValue. validate() runs the built-in checks, then the caller's validator.
Item {
    id: root
    objectName: "fieldText"

    property string label: ""
    property TextController controller: null
    property string initialValue: ""
    // Handed to the input as its input-method hints (Qt.ImhDigitsOnly, Qt.ImhEmailCharactersOnly …).
    property int keyboardType: Qt.ImhNone
    property bool autofocus: false
    // function(text) → message, or undefined/"" for none; runs only for non-empty input.
    property var validator: null
    // Functions text → text applied to typed and pasted text, in order.
    property var inputFormatters: []
    property bool readMode: false
    property var suggestions: []
    // Transparent: the theme's colours.
    property color underlineColor: "transparent"
    property bool isPhone: false
    property bool isEmail: false
    property bool isAddress: false
    property string noticeText: ""
    property bool multiline: false
    // A multi-line input that behaves like a line of a form: Tab and Shift+Tab move to the next and the
    // previous field, Enter submits and Shift+Enter breaks the line.
    property bool formKeys: false
    property color cursorColor: "transparent"
    property color textColor: "transparent"
    property bool highlightWhenEmpty: false
    property bool required: false
    property bool onPrimaryContainerStyle: false
    // The read presentation asks its owner to switch to editing; null: it cannot.
    property var editRequestAction: null
    property string hint: ""
    property int minLines: 1
    property int maxLines: 1
    property bool obscureText: false

    // The message under the input after validate(); empty when valid. A message validate() gave is checked
    // again on every change of the text, typed or set, so it goes as soon as the value is taken.
    property string errorText: ""
    // For a form that checks a field as soon as it is touched: validate() runs when the user leaves the
    // field after typing into it.
    property bool checksWhenTouched: false
    // In edit mode the lines of a message under the input are kept free while none shows, so that a
    // message moves nothing below the field: one line, more where a form's messages wrap in a narrow
    // column, 0 only for a field that never shows one where the room would be in the way. A longer message
    // still shows whole.
    property int errorLines: 1
    property bool _touched: false
    // validate() refused the text and its message still shows (a caller's own message is not checked).
    property bool _rechecks: false
    onErrorTextChanged: if (errorText === "") _rechecks = false

    // Every edit by the user, and a picked suggestion.
    signal edited(string text)
    // Enter in the input while no suggestion is offered.
    signal submitted(string text)
    signal suggestionSelected(string text)

    readonly property TextController effectiveController: controller !== null ? controller : internalController
    readonly property string text: effectiveController ? effectiveController.text : ""
    readonly property bool showsHighlight: highlightWhenEmpty && text.trim() === ""
    // The text colour of the surface the field stands on, unless textColor is given.
    readonly property color contentColor: textColor.a > 0 ? textColor : root.Surface.contentColor
    readonly property int effectiveMaxLines: obscureText ? 1 : Math.max(1, maxLines)
    readonly property bool usesArea: !obscureText && (multiline || effectiveMaxLines > 1 || minLines > 1)
    readonly property Item input: editLoader.item ? editLoader.item.input : null
    readonly property bool inputHasFocus: input !== null && input.activeFocus
    // The suggestion list is on screen (between _showOverlay and _hideOverlay).
    property bool suggestionsShown: false
    property var filteredSuggestions: []
    property int highlightIndex: 0
    // The text shown by the read presentation.
    readonly property string readValue: multiline ? text : FieldRules.collapseLineBreaks(text)
    readonly property bool canRequestEdit: typeof editRequestAction === "function"
    // The contact menu and the suggestion list are made when first shown (null before).
    readonly property var contactMenu: _contactMenu
    readonly property var suggestionList: _suggestionPopup ? _suggestionPopup.contentItem : null
    // The edit presentation's input box, null in read mode.
    readonly property Item fieldBox: editLoader.item ? editLoader.item.fieldBox : null

    property bool _syncing: false
    property bool _closingByCode: false
    property string _pendingToast: ""
    property var _contactMenu: null
    property var _suggestionPopup: null

    implicitWidth: 280
    implicitHeight: readMode ? (readLoader.item ? readLoader.item.implicitHeight : 0)
                             : (editLoader.item ? editLoader.item.implicitHeight : 0)

    TextController { id: internalController; text: root.initialValue }
    onInitialValueChanged: if (controller === null && internalController.text !== initialValue) internalController.text = initialValue

    // ---- Validation

    function validate() {
        const check = FieldRules.check(text, required, isEmail, isPhone)
        let message = check.error !== undefined ? check.error : ""
        if (message === "" && check.runCallerValidator && typeof validator === "function") {
            const answer = validator(text)
            message = answer ? String(answer) : ""
        }
        errorText = message
        _rechecks = message !== ""
        return message === ""
    }

    function focusInput() {
        if (input) input.forceActiveFocus()
    }

    // ---- Text between the controller and the input

    function _pushToInput() {
        if (!input) return
        if (!effectiveController) return
        const t = effectiveController.text
        if (input.text !== t) {
            _syncing = true
            input.text = t
            input.cursorPosition = input.length
            _syncing = false
        }
    }

    function _userEdited(typed) {
        let t = typed
        for (let i = 0; i < inputFormatters.length; ++i) t = inputFormatters[i](t)
        if (!multiline) t = FieldRules.stripLineBreaks(t)
        if (t !== typed) {
            const pos = Math.max(0, Math.min(t.length, input.cursorPosition - (typed.length - t.length)))
            _syncing = true
            input.text = t
            input.cursorPosition = pos
            _syncing = false
        }
        if (effectiveController.text !== t) {
            effectiveController.text = t
            _touched = true
            edited(t)
        }
    }

    Connections {
        target: root.effectiveController
        function onTextChanged() {
            if (root._rechecks) root.validate()
            root._pushToInput()
            if (root.controller !== null) afterChange.restart()
        }
    }
    onEffectiveControllerChanged: {
        _pushToInput()
        _removeOverlay()
    }
    // After the frame: the line-break clean-up of single-line fields, then the suggestions.
    Timer {
        id: afterChange
        interval: 0
        onTriggered: {
            // The field may have lost its controller since the change.
            if (root.controller !== null && !root.multiline && FieldRules.hasLineBreak(root.controller.text))
                root.controller.text = FieldRules.collapseLineBreaks(root.controller.text)
            root._updateSuggestions()
        }
    }

    // ---- Suggestions

    onSuggestionsChanged: suggestionsChangedTimer.restart()
    Timer { id: suggestionsChangedTimer; interval: 0; onTriggered: root._updateSuggestions() }

    function _updateSuggestions() {
        if (!suggestions || suggestions.length === 0 || controller === null || controller.text === "") {
            _removeOverlay()
            return
        }
        const list = FieldRules.filterSuggestions(suggestions, controller.text)
        filteredSuggestions = list
        if (list.length === 0) {
            _removeOverlay()
            return
        }
        highlightIndex = 0
        if (inputHasFocus) _showOverlay()
    }
    function _showOverlay() {
        _hideOverlay()
        if (!_suggestionPopup) _suggestionPopup = suggestionPopupComponent.createObject(root)
        _suggestionPopup.open()
        suggestionsShown = true
    }
    function _hideOverlay() {
        if (!suggestionsShown) return
        suggestionsShown = false
        _closingByCode = true
        if (_suggestionPopup) _suggestionPopup.close()
        _closingByCode = false
    }
    function _removeOverlay() {
        filteredSuggestions = []
        _hideOverlay()
    }
    function _moveHighlight(step) {
        const n = filteredSuggestions.length
        if (n === 0) return
        highlightIndex = (highlightIndex + step + n) % n
        if (suggestionList) suggestionList.positionViewAtIndex(highlightIndex, ListView.Contain)
    }
    function _clampedIndex() {
        return Math.max(0, Math.min(highlightIndex, filteredSuggestions.length - 1))
    }
    function _selectSuggestion(s) {
        if (controller !== null) controller.text = s
        suggestionSelected(s)
        edited(s)
        _removeOverlay()
        _dropFocus()
    }
    function _dropFocus() {
        if (input) input.focus = false
    }
    function _handleKey(event) {
        if (!suggestionsShown || filteredSuggestions.length === 0) return
        switch (event.key) {
        case Qt.Key_Down: _moveHighlight(1); event.accepted = true; break
        case Qt.Key_Up: _moveHighlight(-1); event.accepted = true; break
        case Qt.Key_Return:
        case Qt.Key_Enter: _selectSuggestion(filteredSuggestions[_clampedIndex()]); event.accepted = true; break
        case Qt.Key_Escape: _removeOverlay(); event.accepted = true; break
        default: break
        }
    }
    function _submit() {
        if (filteredSuggestions.length > 0) _selectSuggestion(filteredSuggestions[_clampedIndex()])
        else submitted(text)
    }

    onInputHasFocusChanged: {
        if (inputHasFocus) {
            focusLoss.stop()
            _updateSuggestions()
        } else {
            focusLoss.restart()
            if (checksWhenTouched && _touched) validate()
        }
    }
    // Lets a click on a row finish before the list goes away.
    Timer {
        id: focusLoss
        interval: 200
        onTriggered: if (!root.inputHasFocus) root._removeOverlay()
    }

    // ---- Edit presentation (made only in edit mode)

    Loader {
        id: editLoader
        active: !root.readMode
        width: root.width
        sourceComponent: editPresentation
    }

    Component {
        id: editPresentation
        ColumnLayout {
            id: editColumn
            readonly property Item fieldBox: fieldBox
            readonly property Item input: inputLoader.item
            spacing: 4

            Item {
                id: fieldBox
                objectName: "fieldBox"
                Layout.fillWidth: true
                readonly property bool floating: root.inputHasFocus || root.text !== ""
                implicitHeight: 18 + (editColumn.input ? editColumn.input.implicitHeight : 24) + 10

                RequiredFieldLabel {
                    id: floatingLabel
                    objectName: "fieldLabel"
                    label: root.label
                    required: root.required
                    maxWidth: fieldBox.width
                    textStyle: ThemeHelpers.bodyLarge
                    pixelSize: fieldBox.floating ? 12 : 16
                    color: root.showsHighlight || (root.errorText !== "" && !fieldBox.floating) ? ThemeHelpers.error
                           : fieldBox.floating ? root.contentColor : ThemeHelpers.withAlpha(root.contentColor, 0.85)
                    y: fieldBox.floating ? 0 : 18 + ((editColumn.input ? editColumn.input.height : 24) - height) / 2
                    Behavior on y { NumberAnimation { duration: 120 } }
                }

                Loader {
                    id: inputLoader
                    y: 18
                    width: parent.width
                    sourceComponent: root.usesArea ? areaInput : lineInput
                    onLoaded: {
                        root._syncing = true
                        item.text = root.effectiveController.text
                        item.cursorPosition = item.length
                        root._syncing = false
                        if (root.autofocus) Qt.callLater(root.focusInput)
                    }
                }

                Text {
                    objectName: "fieldHintText"
                    visible: fieldBox.floating && root.text === "" && root.hint !== ""
                    text: root.hint
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                    color: ThemeHelpers.withAlpha(root.contentColor, 0.5)
                    // Past the 2-px cursor, where the empty input puts it, and a gap.
                    x: (editColumn.input ? editColumn.input.x + editColumn.input.cursorRectangle.x : 0) + 2 + 4
                    y: 18 + (editColumn.input ? editColumn.input.topPadding : 0)
                    width: parent.width - x
                    elide: Text.ElideRight
                }

                Rectangle {
                    objectName: "underline"
                    readonly property bool thick: root.inputHasFocus || root.showsHighlight || root.errorText !== ""
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: thick ? 2 : 1
                    color: root.errorText !== "" || root.showsHighlight ? ThemeHelpers.error
                           : root.inputHasFocus ? (root.underlineColor.a > 0 ? root.underlineColor : ThemeHelpers.primaryColor)
                           : (root.underlineColor.a > 0 ? root.underlineColor : ThemeHelpers.secondaryColor)
                }
            }

            Item {
                objectName: "fieldErrorLine"
                Layout.fillWidth: true
                readonly property real keptHeight: lineProbe.implicitHeight * Math.max(0, root.errorLines)
                visible: root.errorText !== "" || keptHeight > 0
                implicitHeight: root.errorText !== "" ? Math.max(fieldError.implicitHeight, keptHeight) : keptHeight
                TextBodySmall {
                    id: fieldError
                    objectName: "fieldError"
                    width: parent.width
                    visible: root.errorText !== ""
                    text: root.errorText
                    color: ThemeHelpers.error
                }
                TextBodySmall {
                    id: lineProbe
                    visible: false
                    text: " "
                }
            }
        }
    }

    Component {
        id: lineInput
        TextField {
            objectName: "fieldInput"
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            color: root.contentColor
            selectionColor: ThemeHelpers.secondaryColor
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType
            echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            selectByMouse: true
            cursorDelegate: Rectangle {
                width: 2
                color: root.cursorColor.a > 0 ? root.cursorColor : root.contentColor
                visible: parent.activeFocus && parent.cursorVisible
            }
            onTextChanged: if (!root._syncing) root._userEdited(text)
            Keys.onPressed: (event) => root._handleKey(event)
            onAccepted: root._submit()
        }
    }

    Component {
        id: areaInput
        TextArea {
            id: areaField
            objectName: "fieldInput"
            readonly property real lineHeight: fontMetrics.height
            padding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            color: root.contentColor
            selectionColor: ThemeHelpers.secondaryColor
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            inputMethodHints: root.keyboardType | (root.multiline ? Qt.ImhMultiLine : 0)
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            implicitHeight: Math.max(Math.max(1, root.minLines) * lineHeight,
                                     Math.min(contentHeight, root.effectiveMaxLines * lineHeight)) + topPadding + bottomPadding
            // Only text past the last line needs a clip of its own: under the software renderer an own clip
            // takes the place of an enclosing one, so a field scrolled out of a dialog's body would still draw.
            clip: contentHeight > height - topPadding - bottomPadding
            cursorDelegate: Rectangle {
                width: 2
                color: root.cursorColor.a > 0 ? root.cursorColor : root.contentColor
                visible: parent.activeFocus && parent.cursorVisible
            }
            FontMetrics { id: fontMetrics; font: areaField.font }
            onTextChanged: if (!root._syncing) root._userEdited(text)
            Keys.onPressed: (event) => {
                root._handleKey(event)
                if (event.accepted) return
                const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                if (enter && (!root.multiline || (root.formKeys && !(event.modifiers & Qt.ShiftModifier)))) {
                    event.accepted = true
                    root._submit()
                } else if (root.formKeys && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                    const next = areaField.nextItemInFocusChain(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                    if (next) next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                }
            }
        }
    }

    Component {
        id: suggestionPopupComponent
        Popup {
            id: suggestionPopup
            objectName: "suggestionPopup"
            parent: root.fieldBox
            x: 0
            y: (root.fieldBox && root.fieldBox.height > 0 ? root.fieldBox.height : 56) + 8
            width: Math.max(root.fieldBox && root.fieldBox.width > 0 ? root.fieldBox.width : 300, 120)
            padding: 0
            topPadding: 8
            bottomPadding: 8
            focus: false
            modal: false
            closePolicy: Popup.CloseOnPressOutside
            onClosed: {
                if (root._closingByCode) return
                // A tap beside the list: the list goes and the field gives up the focus.
                root.suggestionsShown = false
                root.filteredSuggestions = []
                root._dropFocus()
            }
            background: Rectangle {
                color: ThemeHelpers.secondaryColor
                radius: 32
                border.color: ThemeHelpers.withAlpha("black", 0.12)
                border.width: 1
            }
            contentItem: ListView {
                id: suggestionList
                objectName: "suggestionList"
                implicitHeight: Math.min(contentHeight, 200 - 16)
                clip: true
                model: root.filteredSuggestions
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    id: row
                    required property string modelData
                    required property int index
                    readonly property bool highlighted: index === root.highlightIndex
                    objectName: "suggestion_" + index
                    width: ListView.view.width
                    height: 40
                    color: highlighted ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.14) : "transparent"
                    TextBodyMedium {
                        anchors.left: parent.left
                        anchors.leftMargin: 24
                        anchors.right: hintText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData
                        maxLines: 1
                    }
                    TextBodySmall {
                        id: hintText
                        visible: row.highlighted
                        text: "Drück ↵"
                        italic: true
                        color: "white"
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root._selectSuggestion(row.modelData)
                    }
                }
            }
        }
    }

    // ---- Read presentation (made only in read mode)

    Loader {
        id: readLoader
        active: root.readMode
        width: root.width
        sourceComponent: readPresentation
    }

    Component {
        id: readPresentation
        Item {
            id: readColumn
            implicitHeight: readBody.implicitHeight
            readonly property Item valueBox: valueBox

            readonly property color labelColor: root.onPrimaryContainerStyle ? ThemeHelpers.onPrimaryContainer : root.Surface.contentColor
            readonly property bool contact: (root.isPhone || root.isEmail || root.isAddress) && root.readValue !== ""
            readonly property bool showsAdd: root.readValue === "" && root.canRequestEdit

            ColumnLayout {
                id: readBody
                width: parent.width - (root.noticeText !== "" ? 28 : 0)
                spacing: 2
                RequiredFieldLabel {
                    objectName: "readLabel"
                    label: root.label
                    required: false
                    textStyle: ThemeHelpers.bodyLarge
                    pixelSize: 12
                    color: readColumn.labelColor
                    opacity: 0.7
                }
                Item {
                    id: valueBox
                    objectName: "readValue"
                    Layout.fillWidth: true
                    implicitHeight: valueLoader.item ? valueLoader.item.implicitHeight : 0

                    // The add hint, the contact value or the selectable value: only the one shown is made.
                    Loader {
                        id: valueLoader
                        width: parent.width
                        sourceComponent: readColumn.showsAdd ? addHint
                                         // Contact values, and values with an edit switch (a double tap edits).
                                         : readColumn.contact || root.canRequestEdit ? contactValue : selectableValue
                    }
                    Component {
                        id: addHint
                        Row {
                            objectName: "addHint"
                            spacing: 4
                            Icon {
                                codePoint: FieldIcons.Add
                                size: 18
                                color: readColumn.labelColor
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TextTitleMedium {
                                text: "Hinzufügen"
                                italic: true
                                color: readColumn.labelColor
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    Component {
                        id: contactValue
                        TextBodyLarge {
                            objectName: "contactValue"
                            width: parent ? parent.width : 0
                            text: root.readValue
                            useOnPrimaryContainer: root.onPrimaryContainerStyle
                            color: readColumn.labelColor
                        }
                    }
                    Component {
                        id: selectableValue
                        ReadOnlyText {
                            objectName: "selectableValue"
                            width: parent ? parent.width : 0
                            text: root.readValue === "" ? "-" : root.readValue
                            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                            color: readColumn.labelColor
                        }
                    }
                    HoverHandler {
                        cursorShape: (readColumn.contact || readColumn.showsAdd) ? Qt.PointingHandCursor : Qt.IBeamCursor
                    }
                    TapHandler {
                        id: readTap
                        objectName: "readTap"
                        property point tapPosition: Qt.point(-1, -1)
                        onPressedChanged: if (pressed) tapPosition = point.position
                        property double lastTapAt: 0
                        // A second tap within the double-click interval edits; a lone tap acts
                        // once that interval has passed.
                        onTapped: {
                            const now = Date.now()
                            if (now - lastTapAt < Qt.styleHints.mouseDoubleClickInterval) {
                                singleTap.stop()
                                lastTapAt = 0
                                root._readDoubleTap()
                            } else {
                                lastTapAt = now
                                singleTap.restart()
                            }
                        }
                    }
                    Timer {
                        id: singleTap
                        interval: Qt.styleHints.mouseDoubleClickInterval
                        onTriggered: root._readSingleTap(readTap.tapPosition)
                    }
                }
            }
            // Made only with a notice.
            Loader {
                active: root.noticeText !== ""
                width: 20
                height: 20
                x: parent.width - width
                y: (parent.height - height) / 2
                sourceComponent: TooltipDefault {
                    objectName: "noticeIcon"
                    message: root.noticeText
                    waitMs: 300
                    backgroundColor: ThemeHelpers.secondaryColor
                    textStyle: ThemeHelpers.bodyLargeOnPrimary
                    Icon { codePoint: FieldIcons.Info; size: 20; color: ThemeHelpers.tertiary }
                }
            }
        }
    }

    function _readSingleTap(position) {
        if (readValue !== "") {
            if (isPhone) return _showMenu("phone", position)
            if (isEmail) return _showMenu("email", position)
            if (isAddress) return FieldRules.openMapSearch(readValue)
            return
        }
        if (canRequestEdit) _enterEditAndFocus()
    }
    function _readDoubleTap() {
        if (readValue !== "" && canRequestEdit) _enterEditAndFocus()
    }
    function _enterEditAndFocus() {
        if (!canRequestEdit) return
        editRequestAction()
        Qt.callLater(root.focusInput)
    }

    // ---- Contact menus

    // Below the value, at the tapped x, so that the menu never covers the number or address it acts on.
    function _showMenu(kind, position) {
        const valueBox = readLoader.item ? readLoader.item.valueBox : null
        if (!valueBox) return
        if (!_contactMenu) _contactMenu = contactMenuComponent.createObject(root)
        _contactMenu.kind = kind
        const x = position.x >= 0 ? valueBox.mapToItem(root, position.x, 0).x : root.width / 2
        const below = valueBox.mapToItem(root, 0, valueBox.height).y + 4
        _contactMenu.popup(root, x, below)
    }
    function _copy(message) {
        FieldRules.copyToClipboard(readValue)
        _pendingToast = message
        copyToast.restart()
    }
    // The copy toast only while the field is still shown 100 ms after the copy.
    Timer {
        id: copyToast
        interval: 100
        onTriggered: Toasts.logInfo(root, root._pendingToast)
    }

    Component {
        id: contactMenuComponent
        Menu {
            id: contactMenu
            objectName: "contactMenu"
            property string kind: "phone"
            readonly property var entries: kind === "email"
                ? [{ icon: FieldIcons.Copy, text: "Kopieren", act: () => root._copy("E-Mail in die Zwischenablage kopiert.") },
                   { icon: FieldIcons.Mail, text: "Externes E-Mail-Programm", act: () => FieldRules.openMailProgram(root.readValue) }]
                : [{ icon: FieldIcons.Copy, text: "Kopieren", act: () => root._copy("Telefonnummer in die Zwischenablage kopiert.") },
                   { icon: FieldIcons.Call, text: "Anrufen", act: () => FieldRules.call(root.readValue) },
                   { icon: FieldIcons.Chat, text: "Whatsapp", act: () => FieldRules.openWhatsapp(root.readValue) }]
            function choose(index) {
                const e = entries[index]
                close()
                e.act()
            }
            padding: 8
            // As wide as the longest entry (its padding, icon, gap and text), so that none is cut.
            readonly property FontMetrics entryFont: FontMetrics { font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge) }
            readonly property real entriesWidth: Math.max(...entries.map(e => Math.ceil(entryFont.advanceWidth(e.text))))
                                                 + 16 + 22 + 8 + 16
            background: MenuSurface {
                implicitWidth: Math.max(240, contactMenu.entriesWidth + contactMenu.leftPadding + contactMenu.rightPadding)
            }
            Instantiator {
                model: contactMenu.entries
                onObjectAdded: (index, object) => contactMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => contactMenu.removeItem(object)
                delegate: MenuItem {
                    required property var modelData
                    required property int index
                    objectName: "menuItem_" + index
                    height: 48
                    leftPadding: 16
                    rightPadding: 16
                    contentItem: Row {
                        spacing: 8
                        Icon { codePoint: modelData.icon; size: 22; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                        TextBodyLarge { text: modelData.text; anchors.verticalCenter: parent.verticalCenter }
                    }
                    background: Rectangle {
                        radius: 16
                        color: parent.highlighted ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12) : "transparent"
                    }
                    onTriggered: contactMenu.choose(index)
                }
            }
        }
    }
}
