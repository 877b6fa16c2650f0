#include "data/services/documents/practice_documents.h"

#include "data/billing/treatment_rules.h"

#include <algorithm>

namespace halvex {

namespace {

bool isPrivacy(const QString& kind) { return kind == kPrivacyDocumentKind; }

// Lines of a default text: a block each; a group of bullets is one entry whose lines follow directly.
QString layoutBlocks(const std::vector<QStringList>& groups) {
    QStringList parts;
    for (const auto& g : groups) parts << g.join(u'\n');
    return parts.join(u"\n\n"_qs) + u'\n';
}

QString trimmedOr(const std::optional<QString>& value, const QString& empty) {
    const QString t = value.value_or(QString()).trimmed();
    return t.isEmpty() ? empty : t;
}

QString joinNonEmpty(const std::optional<QString>& a, const std::optional<QString>& b) {
    QStringList parts;
    for (const auto& v : {a, b}) {
        const QString t = v.value_or(QString()).trimmed();
        if (!t.isEmpty()) parts << t;
    }
    return parts.join(u' ');
}

}  // namespace

std::vector<DocumentBlock> parseDocumentBlocks(const QString& text) {
    std::vector<DocumentBlock> blocks;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(u"# "))
            blocks.push_back({DocumentBlockKind::heading, line.mid(2).trimmed()});
        else if (line.startsWith(u"- "))
            blocks.push_back({DocumentBlockKind::bullet, line.mid(2).trimmed()});
        else
            blocks.push_back({DocumentBlockKind::paragraph, line});
    }
    return blocks;
}

QString practiceDocumentTitle(const QString& kind) {
    return isPrivacy(kind) ? u"Datenschutzerklärung"_qs : u"Einwilligungserklärung"_qs;
}

QString practiceDocumentAppendixTitle(const QString& kind) {
    return isPrivacy(kind) ? u"Anhang: Datenschutzerklärung der halvex-App"_qs
                           : u"Anhang: Nutzungsbedingungen der halvex-App"_qs;
}

QString defaultPracticeDocumentTemplate(const QString& kind) {
    if (isPrivacy(kind)) {
        static const QString text = layoutBlocks({
            {u"# Informationen zur Erhebung personenbezogener Daten"_qs},
            {u"Sehr geehrte Patientin, sehr geehrter Patient,"_qs},
            {u"im Rahmen Ihrer physiotherapeutischen Behandlung erheben und speichern wir personenbezogene Daten. "
             u"Personenbezogene Daten sind alle Daten, die sich auf Sie persönlich beziehen (z. B. Name, Adresse, "
             u"Gesundheitsdaten)."_qs},
            {u"Die Erhebung ist für Ihre Behandlung nach Art. 6 Abs. 1 lit. b DSGVO erforderlich; ohne sie ist eine "
             u"Behandlung nicht möglich. Gesundheitsdaten sind besondere Kategorien personenbezogener Daten, deren "
             u"Verarbeitung auf Art. 9 Abs. 2 lit. h DSGVO beruht."_qs},
            {u"Verantwortlich für die Erhebung und Speicherung der Daten ist {{praxis}}, erreichbar unter der "
             u"Praxisanschrift {{anschrift}}, E-Mail {{email}} und Telefonnummer {{telefon}}."_qs},
            {u"Eine Übermittlung Ihrer Daten erfolgt nur, soweit das Gesetz sie vorschreibt (z. B. an gesetzliche "
             u"Krankenkassen, die gesetzliche Unfallversicherung oder den Medizinischen Dienst der Krankenkassen), "
             u"soweit der Behandlungsvertrag sie erfordert oder Sie eingewilligt haben, und nur im erforderlichen "
             u"bzw. eingewilligten Umfang."_qs},
            {u"Ihre Daten werden gelöscht, sobald sie nicht mehr benötigt werden, unter Beachtung der gesetzlichen "
             u"Aufbewahrungspflichten (§ 630f Abs. 3 BGB, § 28 Abs. 3 RöV): Die Patientenakte wird 10 Jahre, "
             u"Röntgenaufzeichnungen werden 30 Jahre nach Abschluss der Behandlung aufbewahrt."_qs},
            {u"Sie haben uns gegenüber folgende Rechte hinsichtlich der bei uns über Sie gespeicherten Daten:"_qs},
            {u"- Recht auf Berichtigung und Löschung"_qs, u"- Recht auf Auskunft"_qs,
             u"- Recht auf Einschränkung der Verarbeitung"_qs, u"- Recht auf Datenübertragbarkeit"_qs},
            {u"Das Recht auf Löschung besteht nur im Rahmen der gesetzlichen Dokumentations- und "
             u"Aufbewahrungspflichten (Art. 17 Abs. 3 lit. b DSGVO, § 630f Abs. 3 BGB)."_qs},
            {u"Einwilligungen in die Weitergabe von Daten können Sie jederzeit ganz oder teilweise mit Wirkung für "
             u"die Zukunft widerrufen, per E-Mail an {{email}} oder schriftlich an {{praxis}}, {{anschrift}}."_qs},
            {u"Ihnen steht weiterhin ein Beschwerderecht bei der für unsere Praxis zuständigen "
             u"Datenschutz-Aufsichtsbehörde zu."_qs},
            {u"Ihr Praxisteam {{praxis}}"_qs},
        });
        return text;
    }
    static const QString text = layoutBlocks({
        {u"# Einwilligungserklärung zur Erhebung und Übermittlung von Patientendaten"_qs},
        {u"Ich erkläre mich einverstanden, dass in {{praxis}} meine Patientendaten erhoben und verarbeitet werden. "
         u"Zu dem beigefügten Datenschutz-Informationsblatt konnte ich"_qs},
        {u"- über den Umfang und die Art meiner Daten,"_qs, u"- über die Rechtsgrundlagen der Verarbeitung und"_qs,
         u"- über die Möglichkeiten, Widerspruch einzulegen, und über die Folgen dessen"_qs},
        {u"Rückfragen stellen."_qs},
        {u"Ich erkläre mich einverstanden, dass"_qs},
        {u"- Behandlungsdaten und Befunde, die mich betreffen, zur Dokumentation und weiteren Behandlung bei anderen "
         u"Ärzten, Physiotherapeuten und Leistungserbringern angefordert werden dürfen,"_qs,
         u"- diese an die mich behandelnden Ärzte, Physiotherapeuten und Leistungserbringer weitergegeben werden "
         u"dürfen, soweit Behandlung und Diagnose es erfordern,"_qs,
         u"- Behandlungsdaten an die von der Praxis beauftragte Anwaltskanzlei zur Durchsetzung von Forderungen aus "
         u"der Behandlung gegen mich weitergegeben werden dürfen."_qs},
        {u"Ich entbinde"_qs},
        {u"- {{inhaber}} und die Mitarbeiter von {{praxis}} in den drei vorgenannten Situationen ausdrücklich von der "
         u"berufsrechtlichen Schweigepflicht."_qs},
        {u"Mir ist bekannt, dass ich diese Erklärung jederzeit ganz oder teilweise mit Wirkung für die Zukunft "
         u"widerrufen kann; über die Folgen eines Widerrufs wurde ich aufgeklärt."_qs},
    });
    return text;
}

std::vector<std::pair<QString, QString>> practiceDocumentValues(const Office* office) {
    const QString none = u"(nicht hinterlegt)"_qs;
    if (!office) {
        return {{u"{{praxis}}"_qs, u"unsere Praxis"_qs},
                {u"{{inhaber}}"_qs, none},
                {u"{{strasse}}"_qs, none},
                {u"{{plz_ort}}"_qs, none},
                {u"{{anschrift}}"_qs, none},
                {u"{{telefon}}"_qs, none},
                {u"{{email}}"_qs, none},
                {u"{{website}}"_qs, none}};
    }
    const Office& o = *office;
    const QString street = joinNonEmpty(o.street, o.houseNumber);
    const QString zipCity = joinNonEmpty(o.zip, o.city);
    QStringList address;
    if (!street.isEmpty()) address << street;
    if (!zipCity.isEmpty()) address << zipCity;
    return {
        {u"{{praxis}}"_qs, trimmedOr(o.name, u"unsere Praxis"_qs)},
        {u"{{inhaber}}"_qs, trimmedOr(o.invoiceOwnerName ? o.invoiceOwnerName : o.name, none)},
        {u"{{strasse}}"_qs, street.isEmpty() ? none : street},
        {u"{{plz_ort}}"_qs, zipCity.isEmpty() ? none : zipCity},
        {u"{{anschrift}}"_qs, address.isEmpty() ? none : address.join(u", "_qs)},
        {u"{{telefon}}"_qs, trimmedOr(o.phoneNumber, none)},
        {u"{{email}}"_qs, trimmedOr(o.email, none)},
        {u"{{website}}"_qs, trimmedOr(o.website, none)},
    };
}

QString renderPracticeDocumentText(const QString& text, const Office* office) {
    QString out = text;
    for (const auto& [placeholder, value] : practiceDocumentValues(office))
        out.replace(placeholder, value, Qt::CaseSensitive);
    return out;
}

QString practiceDocumentVersion(const QString& appendixVersion, const QString& kind, const QString& renderedText) {
    const QString joined =
        canonicalFingerprintEscape(renderedText) + u'|' + canonicalFingerprintEscape(appendixVersion);
    const QString digits = QString::number(fnv1a32Hash(joined), 16).rightJustified(8, u'0');
    return (isPrivacy(kind) ? u"ds-"_qs : u"ew-"_qs) + digits;
}

std::vector<OfficeDocument> practiceDocumentRows(const QString& kind, const std::vector<OfficeDocument>& documents) {
    std::vector<OfficeDocument> rows;
    for (const auto& d : documents)
        if (d.type == kind && !d.deleted) rows.push_back(d);
    std::stable_sort(rows.begin(), rows.end(), [](const OfficeDocument& a, const OfficeDocument& b) {
        return a.id.value_or(0) < b.id.value_or(0);
    });
    return rows;
}

QString practiceDocumentTemplateFor(const QString& kind, const std::vector<OfficeDocument>& documents) {
    // Only the first row counts; reading the rows without copying them all.
    const OfficeDocument* first = nullptr;
    for (const auto& d : documents)
        if (d.type == kind && !d.deleted && (!first || d.id.value_or(0) < first->id.value_or(0))) first = &d;
    if (first && first->content && !first->content->trimmed().isEmpty()) return *first->content;
    return defaultPracticeDocumentTemplate(kind);
}

QString resolvedPracticeDocumentText(const QString& kind, const std::vector<OfficeDocument>& documents,
                                     const std::optional<Office>& office) {
    return renderPracticeDocumentText(practiceDocumentTemplateFor(kind, documents), office);
}

QString practiceDocumentAppendixVersion(const QString& kind) {
    return isPrivacy(kind) ? u"2026-09-03"_qs : u"2026-06-23"_qs;
}

QString practiceDocumentVersionFor(const QString& kind, const std::vector<OfficeDocument>& documents,
                                   const std::optional<Office>& office) {
    return practiceDocumentVersion(practiceDocumentAppendixVersion(kind), kind,
                                   resolvedPracticeDocumentText(kind, documents, office));
}

}  // namespace halvex
