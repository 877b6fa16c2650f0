/*
 * Holds the application's privacy policy and terms of use as lists of blocks and turns such lists
 * into the variant lists that QML views can read. Small helpers build the blocks, and each text is
 * put together once, on first use, then handed out by reference. Document text given as a string
 * is parsed into the same block type first, so it and the built-in texts go through one conversion
 * and reach the views in one shape. The QML entry points are static and keep no state of their
 * own.
 */
#include "ui/shared/views/documents/practice_documents.h"

#include "ui/shared/views/info/brand_info.h"

#include <QVariantMap>

namespace halvex {

namespace {

// The block helpers decode their text as UTF-8, so the literals with umlauts and dashes must reach
// them in that encoding.
DocumentBlock h(const char* text) { return {DocumentBlockKind::heading, QString::fromUtf8(text)}; }
DocumentBlock p(const QString& text) { return {DocumentBlockKind::paragraph, text}; }
// Takes the plain literals, for which it is the better match than the QString overload. That one
// serves paragraphs put together at run time, such as the one with the developer line.
DocumentBlock p(const char* text) { return p(QString::fromUtf8(text)); }
DocumentBlock b(const char* text) { return {DocumentBlockKind::bullet, QString::fromUtf8(text)}; }

// These names are what the views compare against, so renaming one here means changing the QML as
// well.
QString kindName(DocumentBlockKind k) {
    switch (k) {
    case DocumentBlockKind::heading: return u"heading"_qs;
    case DocumentBlockKind::bullet: return u"bullet"_qs;
    // Paragraph shares the return after the switch, which also catches a value outside the enum.
    // With no default branch, a compiler that warns about unhandled enumerators can point to a
    // kind added later.
    case DocumentBlockKind::paragraph: break;
    }
    return u"paragraph"_qs;
}

}  // namespace

// The comparison is exact and case-sensitive: "datenschutz" gives the privacy policy, while
// "Datenschutz" or an empty kind gives the terms of use. Only the chosen text is built if neither
// was used before.
const QList<DocumentBlock>& practiceDocumentAppendixBlocks(const QString& kind) {
    return kind == u"datenschutz" ? privacyPolicyBlocks() : termsOfUseBlocks();
}

// The order of the list is the order of reading, and the section numbers are part of the heading
// text, so a section put in the middle means renumbering the later headings by hand. The month of
// the text stands in two places, in the second block and in the last one; both change together.
const QList<DocumentBlock>& privacyPolicyBlocks() {
    // Built on the first call, and C++ guards that step against several threads arriving at once.
    // The developer line is read at that moment and stays as it was for the rest of the run.
    // Literals that follow each other without a comma join into one text, so each piece needs its
    // own space at the end, or two words run together.
    static const QList<DocumentBlock> blocks = {
        h("halvex – Praxisverwaltung für Physiotherapie"),
        p("Stand: September 2026"),
        h("1. Verantwortlicher"),
        p(u"Verantwortlich für die Verarbeitung der Daten ist die Praxis, die halvex nutzt. Die technische "
          u"Entwicklung und Wartung der Anwendung liegt bei "_qs +
          BrandInfo::developerLine() +
          u". Bei Fragen zum Datenschutz wenden Sie sich an Ihre Praxis oder direkt an uns."_qs),
        h("2. Allgemeine Hinweise"),
        p("Der Schutz Ihrer personenbezogenen Daten und insbesondere Ihrer Gesundheitsdaten ist uns ein besonderes "
          "Anliegen. Diese Datenschutzerklärung erläutert, welche Daten wir verarbeiten, zu welchen Zwecken und "
          "auf welcher Rechtsgrundlage. Die Verarbeitung erfolgt ausschließlich im Einklang mit der "
          "Datenschutz-Grundverordnung (DSGVO) und dem Bundesdatenschutzgesetz (BDSG)."),
        h("3. Rechtsgrundlagen der Verarbeitung"),
        p("Die Nutzung der Anwendung durch die Mitarbeitenden der Praxis beruht auf Art. 6 Abs. 1 lit. b DSGVO. "
          "Patientendaten werden nach Art. 9 Abs. 2 lit. h DSGVO zur Gesundheitsversorgung und Behandlung "
          "verarbeitet. Für den technischen Betrieb und die Sicherheit der Anwendung stützen wir uns auf unser "
          "berechtigtes Interesse nach Art. 6 Abs. 1 lit. f DSGVO."),
        h("4. Welche Daten verarbeiten wir?"),
        p("Wir verarbeiten folgende Kategorien personenbezogener Daten:"),
        b("Anmeldedaten: E-Mail-Adresse und Zugangsdaten der Authentifizierung, wahlweise auch die Anmeldung "
          "per E-Mail-Link."),
        b("Patientendaten: Stamm- und Kontaktdaten, Versicherungsangaben, Verordnungen, Termine, Behandlungs- und "
          "Abrechnungsdaten sowie optional Bilder und Unterschriften."),
        b("Bilderkennung: Scans von Verordnungen oder Versichertenkarten werden nur auf Anforderung und mit "
          "Einwilligung der Patientin oder des Patienten an die KI-Texterkennung übermittelt."),
        b("Technische Daten: Geräte- und Verbindungsinformationen sowie Absturzberichte."),
        p("Für die Nutzung ohne Internetverbindung hält die Anwendung eine verschlüsselte lokale Kopie der Daten "
          "auf dem Gerät vor, die mit dem Server abgeglichen wird."),
        h("5. Zwecke der Datenverarbeitung"),
        p("Wir verarbeiten die Daten zur Verwaltung von Patientinnen und Patienten, Terminen und Verordnungen, zur "
          "Planung der Therapeutinnen und Therapeuten, zur Rechnungsstellung und Zuordnung von Zahlungen sowie "
          "zur Organisation der Praxis. Absturzberichte dienen ausschließlich der Stabilität der Anwendung. Eine "
          "Nutzung der Daten zu Werbezwecken findet nicht statt."),
        p("Es findet kein Tracking statt: Wir verwenden keine Werbe-IDs und kein App-übergreifendes Tracking. "
          "Erfasst werden nur anonyme Zählungen von Ereignissen, ohne Kennungen von Nutzern, Praxen oder Geräten."),
        h("6. Empfänger und Drittanbieter"),
        p("Empfänger der Daten sind der Betreiber der Server-Infrastruktur (Rechenzentrum in der EU-Region "
          "Frankfurt, mit Auftragsverarbeitungsvertrag und Standardvertragsklauseln), die optionale KI-Bilderkennung, "
          "der Dienst für Absturzberichte in der EU-Region ohne personenbezogene Daten sowie Anmeldeanbieter, "
          "sofern Sie diese nutzen. Darüber hinaus werden keine Daten an Dritte weitergegeben."),
        h("7. Sicherheit"),
        p("Wir schützen die Daten durch verschlüsselte Übertragung (TLS), verschlüsselte Speicherung und "
          "Datensicherungen auf dem Server, eine verschlüsselte lokale Datenbank, eine Zugriffskontrolle auf "
          "Zeilenebene je Praxis, kurzlebige signierte Links für Patientendateien und eine optionale PIN-Sperre "
          "des Geräts."),
        p("Personenbezogene Daten und Gesundheitsdaten werden bei der Übertragung und im Ruhezustand mit AES-256 "
          "verschlüsselt – in der Datenbank, im Dateispeicher und in den Sicherungen. Die Support-Mitarbeitenden "
          "des Betreibers können sie nicht lesen."),
        h("8. Speicherdauer"),
        p("Wir speichern die Daten für die Dauer der Behandlung und der gesetzlichen Aufbewahrungsfristen "
          "(zehn Jahre für Behandlungsdokumentation). Absturzberichte werden höchstens 90 Tage, Server-Protokolle "
          "höchstens 30 Tage aufbewahrt."),
        h("9. Ihre Rechte"),
        p("Sie haben das Recht auf Auskunft, Berichtigung, Löschung und Einschränkung der Verarbeitung "
          "(Art. 15 bis 18 DSGVO), auf Datenübertragbarkeit (Art. 20 DSGVO) und auf Widerspruch (Art. 21 DSGVO). "
          "Eine erteilte Einwilligung können Sie jederzeit mit Wirkung für die Zukunft widerrufen. Außerdem "
          "können Sie sich bei einer Datenschutz-Aufsichtsbehörde beschweren."),
        h("10. Änderungen dieser Datenschutzerklärung"),
        p("Wir können diese Datenschutzerklärung anpassen. Über wesentliche Änderungen informieren wir Sie und "
          "bitten Sie beim nächsten Start der Anwendung um Ihre Bestätigung. Die aktuelle Fassung ist jederzeit "
          "in der Anwendung abrufbar."),
        p("Letzte Aktualisierung: September 2026"),
    };
    // The reference points to the static list and stays valid until the program shuts down, so
    // callers need no copy.
    return blocks;
}

// Built and shared in the same way as the privacy policy, but from fixed literals alone. Its first
// heading is the title and has no number, so the count starts with the third block. Here too the
// month stands near the top and again in the last block, and it is separate from the month of the
// privacy policy.
const QList<DocumentBlock>& termsOfUseBlocks() {
    static const QList<DocumentBlock> blocks = {
        h("Nutzungsbedingungen"),
        p("Stand: Juni 2026"),
        h("1. Geltungsbereich"),
        p("Diese Nutzungsbedingungen regeln die Nutzung der Praxisverwaltungssoftware halvex durch Praxen und "
          "ihre Mitarbeitenden. Mit der Nutzung der Anwendung erkennen Sie diese Bedingungen an."),
        h("2. Leistungsbeschreibung"),
        p("Die Anwendung unterstützt die Organisation der Praxis. Sie ist ein technisches Hilfsmittel und ersetzt "
          "keine rechtliche, steuerliche, medizinische oder abrechnungstechnische Beratung."),
        p("Die Anwendung ist kein Medizinprodukt: Sie stellt keine Diagnosen, gibt keine Behandlungsempfehlungen "
          "und trifft keine medizinischen Entscheidungen."),
        h("3. Verantwortung der Praxis"),
        p("Für die Richtigkeit und Rechtmäßigkeit der erfassten Daten ist allein die Praxis verantwortlich."),
        h("4. Abrechnung – Haftungsausschluss"),
        p("Für die Abrechnung stellt die Anwendung nur technische Hilfsmittel bereit, etwa Rechnungsentwürfe, "
          "die Zuordnung von Zahlungen und den DATEV-Export. halvex übernimmt keine Gewähr und keine Haftung für "
          "Rechnungen, Beträge, Buchungen oder Exporte. Die Prüfung und Freigabe jeder Abrechnung ist Aufgabe "
          "der Praxis."),
        h("5. Allgemeine Haftungsbeschränkung"),
        p("halvex haftet nur für Vorsatz und grobe Fahrlässigkeit sowie nach den zwingenden gesetzlichen "
          "Vorschriften, insbesondere bei Verletzung von Leben, Körper oder Gesundheit."),
        h("6. Verfügbarkeit"),
        p("Ein Anspruch auf eine ununterbrochene Verfügbarkeit der Anwendung besteht nicht."),
        h("7. Pflichten der Nutzer"),
        p("Nutzerinnen und Nutzer halten ihre Zugangsdaten geheim, nutzen die Anwendung nur im Rahmen der Gesetze "
          "und prüfen ihre Ergebnisse, bevor sie sie verwenden."),
        h("8. Änderungen der Nutzungsbedingungen"),
        p("Diese Nutzungsbedingungen können angepasst werden. Über wesentliche Änderungen werden Sie informiert "
          "und beim nächsten Start der Anwendung um Ihre Bestätigung gebeten."),
        h("9. Schlussbestimmungen"),
        p("Es gilt deutsches Recht. Sollte eine Bestimmung unwirksam sein, bleiben die übrigen Bestimmungen davon "
          "unberührt."),
        p("Letzte Aktualisierung: Juni 2026"),
    };
    return blocks;
}

// Makes one map for each block and keeps their order; an empty list gives an empty result. The
// heading "7. Sicherheit", for example, becomes kind "heading" with the text "7. Sicherheit". The
// list is new on each call, so a change made to the result does not reach the static texts.
QVariantList PracticeDocuments::toVariant(const QList<DocumentBlock>& blocks) {
    QVariantList out;
    for (const DocumentBlock& block : blocks) out.push_back(QVariantMap{{u"kind"_qs, kindName(block.kind)}, {u"text"_qs, block.text}});
    return out;
}

QVariantList PracticeDocuments::blocks(const QString& text) {
    const std::vector<DocumentBlock> parsed = parseDocumentBlocks(text);
    // The parser's result is held as a std::vector while the conversion takes a QList, so the
    // blocks are copied over once, in order.
    return toVariant(QList<DocumentBlock>(parsed.begin(), parsed.end()));
}
// The kind follows the same rule as in the C++ lookup: an unknown one is no error but yields the
// terms of use.
QVariantList PracticeDocuments::appendixBlocks(const QString& kind) { return toVariant(practiceDocumentAppendixBlocks(kind)); }
QVariantList PracticeDocuments::privacyPolicy() { return toVariant(privacyPolicyBlocks()); }
QVariantList PracticeDocuments::termsOfUse() { return toVariant(termsOfUseBlocks()); }

}  // namespace halvex
