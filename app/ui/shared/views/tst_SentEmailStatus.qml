import QtQuick
import QtTest
import Halvex

TestCase {
    name: "SentEmailStatus"

    function test_statusDisplayFromQml() {
        compare(SentEmailStatus.label(" Sent ", null, "a@beispiel.de"), "Gesendet")
        compare(SentEmailStatus.color("sent", undefined, "a@beispiel.de"), Qt.color("#318843"))
        compare(SentEmailStatus.tooltip("failed", " 550 ", "a@beispiel.de"), "Der Versand ist fehlgeschlagen.\nFehler: 550")
        compare(SentEmailStatus.label("skipped", null, "a@beispiel.de", true), "Fehlende E-Mail ignoriert")
        compare(SentEmailStatus.color("skipped", null, "a@beispiel.de", false), Qt.color("#c34a36"))
        compare(SentEmailStatus.color("skipped", "postal_dispatch", "a@beispiel.de"), Qt.color("#008ea8"))
        compare(SentEmailStatus.heldMailKindLabel("dunning"), "Mahnung")
    }
}
