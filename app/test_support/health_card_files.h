#pragma once

#include "test_support/gzip_data.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace halvex::test {

// A health card's personal data as XML in ISO-8859-15 (umlauts as Latin-1 bytes, "Š" where the two differ),
// with a post-box address before the street address and `extra` inside the person.
inline QByteArray personalXml(const QByteArray& extra = {}) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-15\" standalone=\"yes\"?>"
                      "<vsdp:UC_PersoenlicheVersichertendatenXML xmlns:vsdp=\"http://ws.gematik.de/fa/vsdm/vsd/v5.2\" CDM_VERSION=\"5.2.0\">"
                      "<vsdp:Versicherter><vsdp:Versicherten_ID>A123456780</vsdp:Versicherten_ID><vsdp:Person>"
                      "<vsdp:Geburtsdatum>19850210</vsdp:Geburtsdatum><vsdp:Vorname>J\xf6rg</vsdp:Vorname>"
                      "<vsdp:Nachname>M\xfcller-\xa6imek</vsdp:Nachname><vsdp:Geschlecht>M</vsdp:Geschlecht>"
                      "<vsdp:Vorsatzwort>von</vsdp:Vorsatzwort><vsdp:Namenszusatz>Freiherr</vsdp:Namenszusatz>"
                      "<vsdp:Titel>Dr.</vsdp:Titel>"
                      "<vsdp:PostfachAdresse><vsdp:Postleitzahl>99999</vsdp:Postleitzahl><vsdp:Ort>Postfachort</vsdp:Ort></vsdp:PostfachAdresse>"
                      "<vsdp:StrassenAdresse><vsdp:Postleitzahl>79098</vsdp:Postleitzahl><vsdp:Ort>Freiburg</vsdp:Ort>"
                      "<vsdp:Land><vsdp:Wohnsitzlaendercode>D</vsdp:Wohnsitzlaendercode></vsdp:Land>"
                      "<vsdp:Strasse>Hauptstra\xdf" "e</vsdp:Strasse><vsdp:Hausnummer>3a</vsdp:Hausnummer></vsdp:StrassenAdresse>") +
           extra + "</vsdp:Person></vsdp:Versicherter></vsdp:UC_PersoenlicheVersichertendatenXML>";
}

// The insurance data: the insurer and, inside it, a billing insurer of another name.
inline QByteArray insuranceXml() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\" standalone=\"yes\"?>"
           "<vsda:UC_AllgemeineVersicherungsdatenXML xmlns:vsda=\"http://ws.gematik.de/fa/vsdm/vsd/v5.2\">"
           "<vsda:Versicherter><vsda:Versicherungsschutz><vsda:Beginn>20200101</vsda:Beginn>"
           "<vsda:Kostentraeger><vsda:Kostentraegerkennung>108018007</vsda:Kostentraegerkennung>"
           "<vsda:Kostentraegerlaendercode>D</vsda:Kostentraegerlaendercode><vsda:Name>AOK Baden-W\xfcrttemberg</vsda:Name>"
           "<vsda:AbrechnenderKostentraeger><vsda:Name>Abrechnungsstelle</vsda:Name></vsda:AbrechnenderKostentraeger>"
           "</vsda:Kostentraeger></vsda:Versicherungsschutz></vsda:Versicherter></vsda:UC_AllgemeineVersicherungsdatenXML>";
}

// Letters that do not compress, so that the gzip data grow with them.
inline QByteArray noise(int length) {
    QByteArray out;
    for (int i = 0; i < length; ++i) out += char('a' + QRandomGenerator::global()->bounded(26));
    return out;
}

// The personal-data file as the card holds it: two length bytes, the gzip data, then zero bytes up to
// `size` (0: none). `noiseLength` letters in a comment make the compressed data that much longer.
inline QByteArray personalFile(int size = 0, int noiseLength = 0) {
    const QByteArray gz = gzip(personalXml(noiseLength ? "<!--" + noise(noiseLength) + "-->" : QByteArray()));
    const QByteArray file = QByteArray(1, char(gz.size() >> 8)) + char(gz.size() & 0xFF) + gz;
    return size ? file.leftJustified(size, '\0') : file;
}

// The insurance-data file: offsets of start and end of the data in four bytes, four more, the gzip data.
inline QByteArray insuranceFile() {
    const QByteArray gz = gzip(insuranceXml());
    const int start = 8, end = start + int(gz.size()) - 1;
    return QByteArray::fromHex(QByteArray::number(start, 16).rightJustified(4, '0') + QByteArray::number(end, 16).rightJustified(4, '0') +
                               "00000000") +
           gz;
}

}  // namespace halvex::test
