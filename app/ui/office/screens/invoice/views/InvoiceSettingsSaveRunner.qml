import QtQml

// Hands a settings section's values to its save callback and tells the section's form the answer:
// true, or a thenable that resolves to true, when stored; anything else (a throw too) keeps the edit
// view with the typed values. A form that went away meanwhile is left alone.
QtObject {
    function run(form, callback, values) {
        let answer = false
        try {
            if (typeof callback === "function") answer = callback(values)
        } catch (e) {
            console.warn("Einstellungen: " + e)
            answer = false
        }
        if (answer && typeof answer.then === "function")
            answer.then(stored => { if (form) form.finishSave(stored === true) })
        else
            form.finishSave(answer === true)
    }
}
