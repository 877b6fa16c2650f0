// The health-card read over a fake card terminal that answers like a statutory health card (its
// personal and insurance data as gzip XML in ISO-8859-15), the failures of each step, and the real
// PC/SC channel on a machine without a reader.
#include "data/services/card_reader/card_reader_service.h"

#include "core/debug_log.h"
#include "test_support/gzip_data.h"
#include "test_support/test_util.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

using halvex::test::gzip;

// "Müller" etc. in ISO-8859-15 (as Latin-1 bytes, with one character where the two differ).
QByteArray personalXml(const QByteArray& extra = {}) {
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

QByteArray insuranceXml() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\" standalone=\"yes\"?>"
           "<vsda:UC_AllgemeineVersicherungsdatenXML xmlns:vsda=\"http://ws.gematik.de/fa/vsdm/vsd/v5.2\">"
           "<vsda:Versicherter><vsda:Versicherungsschutz><vsda:Beginn>20200101</vsda:Beginn>"
           "<vsda:Kostentraeger><vsda:Kostentraegerkennung>108018007</vsda:Kostentraegerkennung>"
           "<vsda:Kostentraegerlaendercode>D</vsda:Kostentraegerlaendercode><vsda:Name>AOK Baden-W\xfcrttemberg</vsda:Name>"
           "<vsda:AbrechnenderKostentraeger><vsda:Name>Abrechnungsstelle</vsda:Name></vsda:AbrechnenderKostentraeger>"
           "</vsda:Kostentraeger></vsda:Versicherungsschutz></vsda:Versicherter></vsda:UC_AllgemeineVersicherungsdatenXML>";
}

// A card terminal with one health card: files addressed by short identifier, then by offset in the
// file selected last, answered in pieces of at most the requested length.
struct FakeCard : CardChannel {
    QStringList readers{u"Cherry ST-1144 00 00"_qs};
    std::optional<CardReaderError> connectError;
    std::optional<CardReaderError> transmitError;
    bool hasHealthApplication = true;
    bool vdMissing = false;
    int pulledAfter = -1;         // commands answered before the card is pulled
    bool shortResponse = false;   // answers one byte
    bool disconnectFails = false;
    QByteArray pd, vd;
    int current = 0;
    QStringList log;
    QList<QByteArray> apdus;

    FakeCard() {
        const QByteArray personal = gzip(personalXml());
        pd = QByteArray(1, char(personal.size() >> 8)) + char(personal.size() & 0xFF) + personal;
        const QByteArray insurance = gzip(insuranceXml());
        const int start = 8, end = start + int(insurance.size()) - 1;
        vd = QByteArray::fromHex(QByteArray::number(start, 16).rightJustified(4, '0') +
                                 QByteArray::number(end, 16).rightJustified(4, '0') + "00000000") +
             insurance;
    }
    QStringList listReaders() override { return readers; }
    void connect(const QString& reader) override {
        log << u"connect "_qs + reader;
        if (connectError) throw CardReaderException(*connectError);
    }
    void disconnect() override {
        log << u"disconnect"_qs;
        if (disconnectFails) throw CardReaderException(CardReaderError::communicationFailed, u"Keine Kartensitzung"_qs);
    }
    QByteArray transmit(const QByteArray& apdu) override {
        if (transmitError) throw CardReaderException(*transmitError);
        if (pulledAfter >= 0 && apdus.size() >= pulledAfter)
            throw CardReaderException(CardReaderError::communicationFailed, u"Uebertragung zur Karte gescheitert"_qs);
        apdus << apdu;
        if (shortResponse) return QByteArray(1, '\x90');
        const QByteArray ok = QByteArray::fromHex("9000");
        if (apdu.startsWith(QByteArray::fromHex("00A4040C"))) {
            if (apdu.endsWith(QByteArray::fromHex("D27600000102"))) return hasHealthApplication ? ok : QByteArray::fromHex("6A82");
            return ok;
        }
        if (apdu.size() != 5 || !apdu.startsWith(QByteArray::fromHex("00B0"))) return QByteArray::fromHex("6D00");
        const quint8 p1 = quint8(apdu[2]), p2 = quint8(apdu[3]);
        int length = quint8(apdu[4]);
        if (length == 0) length = 256;
        int offset = 0;
        if (p1 & 0x80) {
            current = p1 & 0x1F;
            offset = p2;
            if (current == 2 && vdMissing) return QByteArray::fromHex("6A82");
        } else {
            offset = (p1 << 8) | p2;
        }
        const QByteArray& file = current == 1 ? pd : vd;
        if (offset >= file.size()) return QByteArray::fromHex("6B00");
        const QByteArray part = file.mid(offset, length);
        return part + (part.size() < length ? QByteArray::fromHex("6282") : ok);
    }
};

TEST(CardReaderTest, TheHealthCardIsReadInPiecesAndItsXmlTakenOver) {
    FakeCard card;
    // Personal data far longer than one read (a comment of random text does not compress).
    QByteArray noise;
    for (int i = 0; i < 600; ++i) noise += char('a' + QRandomGenerator::global()->bounded(26));
    const QByteArray personal = gzip(personalXml("<!--" + noise + "-->"));
    ASSERT_GT(personal.size(), 0x1C0);
    card.pd = QByteArray(1, char(personal.size() >> 8)) + char(personal.size() & 0xFF) + personal;

    const InsuredPersonData d = CardReaderServiceImpl::readWith(card);
    EXPECT_EQ(d.firstName, u"Jörg"_qs);
    EXPECT_EQ(d.lastName, u"Müller-Šimek"_qs);
    EXPECT_EQ(d.street, u"Hauptstraße"_qs);
    EXPECT_EQ(d.houseNumber, u"3a"_qs);
    EXPECT_EQ(d.zipCode, u"79098"_qs) << "the street address, not the post box";
    EXPECT_EQ(d.city, u"Freiburg"_qs);
    EXPECT_EQ(d.sex, u"M"_qs);
    EXPECT_EQ(d.birthDate, QDate(1985, 2, 10));
    EXPECT_EQ(d.insuranceNumber, u"A123456780"_qs);
    EXPECT_EQ(d.insurerName, u"AOK Baden-Württemberg"_qs) << "the insurer, not the billing one";
    EXPECT_EQ(d.insurerIk, u"108018007"_qs);
    EXPECT_EQ(d.fullName(), u"von Jörg Freiherr Müller-Šimek"_qs);
    EXPECT_EQ(card.log, (QStringList{u"connect Cherry ST-1144 00 00"_qs, u"disconnect"_qs}));
}

TEST(CardReaderTest, EachFailingStepGivesItsError) {
    struct Case {
        const char* name;
        std::function<void(FakeCard&)> setup;
        CardReaderError error;
    };
    const Case cases[] = {
        {"no reader", [](FakeCard& c) { c.readers.clear(); }, CardReaderError::noReader},
        {"no card", [](FakeCard& c) { c.connectError = CardReaderError::noCard; }, CardReaderError::noCard},
        {"another card", [](FakeCard& c) { c.hasHealthApplication = false; }, CardReaderError::notAHealthCard},
        {"garbage", [](FakeCard& c) { c.pd = QByteArray::fromHex("0004") + "abcd"; }, CardReaderError::unreadableData},
        {"no person", [](FakeCard& c) {
             const QByteArray empty = gzip("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>x</b></a>");
             c.pd = QByteArray(1, char(empty.size() >> 8)) + char(empty.size() & 0xFF) + empty;
         }, CardReaderError::unreadableData},
        {"file too short", [](FakeCard& c) { c.pd = QByteArray::fromHex("0FFF") + "abcd"; }, CardReaderError::unreadableData},
        {"connection lost", [](FakeCard& c) { c.transmitError = CardReaderError::communicationFailed; },
         CardReaderError::communicationFailed},
    };
    for (const Case& c : cases) {
        FakeCard card;
        c.setup(card);
        try {
            CardReaderServiceImpl::readWith(card);
            ADD_FAILURE() << c.name << ": read";
        } catch (const CardReaderException& e) {
            EXPECT_EQ(e.error(), c.error) << c.name << ": " << e.what();
        }
        if (card.log.contains(u"connect Cherry ST-1144 00 00"_qs) && !card.connectError)
            EXPECT_EQ(card.log.last(), u"disconnect"_qs) << c.name;
    }
    // Only the first reader is asked.
    struct TwoReaders : FakeCard {
        void connect(const QString& reader) override {
            log << u"connect "_qs + reader;
            if (reader == u"leer") throw CardReaderException(CardReaderError::noCard);
        }
    } two;
    two.readers = {u"leer"_qs, u"mit Karte"_qs};
    EXPECT_THROW(CardReaderServiceImpl::readWith(two), CardReaderException);
    EXPECT_EQ(two.log, QStringList{u"connect leer"_qs}) << "nothing opened, no disconnect";
}

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The personal-data file as the card holds it: header, gzip data and the rest of the file, `size` bytes.
QByteArray personalFile(int size) {
    // Above 800 bytes the compressed data themselves span more than two pieces (random text does not compress).
    QByteArray noise;
    for (int i = 0; size > 800 && i < 200; ++i) noise += char('a' + QRandomGenerator::global()->bounded(26));
    const QByteArray personal = gzip(personalXml("<!--" + noise + "-->"));
    EXPECT_LT(personal.size() + 2, size);
    return (QByteArray(1, char(personal.size() >> 8)) + char(personal.size() & 0xFF) + personal).leftJustified(size, '\0');
}

// The READ BINARY commands of a file of `size` bytes read in 256-byte pieces (the first by short file
// identifier), while the offset can be addressed.
QList<QByteArray> readCommands(int sfi, int size) {
    QList<QByteArray> out{hex("00B0") + char(0x80 | sfi) + hex("0000")};
    for (int offset = 256; offset <= size && offset <= 0x7FFF; offset += 256)
        out << hex("00B0") + char(offset >> 8) + char(offset & 0xFF) + hex("00");
    return out;
}

TEST(CardReaderTest, TheCardIsReadWithTheSelectAloneAndFilesInPiecesByShortIdentifier) {
    struct Case {
        const char* name;
        int pdSize;
        QList<QByteArray> pdCommands;
    };
    const std::vector<Case> cases = {
        {"850 bytes: three full pieces, the last short with 62 82", 850,
         {hex("00B0810000"), hex("00B0010000"), hex("00B0020000"), hex("00B0030000")}},
        {"exactly 512 bytes: the card refuses the third offset", 512, {hex("00B0810000"), hex("00B0010000"), hex("00B0020000")}},
        {"40,000 bytes: read up to what 15 bits address", 40000, readCommands(1, 40000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCard card;
        card.pd = personalFile(c.pdSize);
        const InsuredPersonData d = CardReaderServiceImpl::readWith(card);
        EXPECT_EQ(d.lastName, u"Müller-Šimek"_qs);
        EXPECT_EQ(d.insurerIk, u"108018007"_qs);
        QList<QByteArray> expected{hex("00A4040C06D27600000102")};
        expected << c.pdCommands << readCommands(2, int(card.vd.size()));
        EXPECT_EQ(card.apdus, expected);
        EXPECT_EQ(card.log, (QStringList{u"connect Cherry ST-1144 00 00"_qs, u"disconnect"_qs}));
    }
    EXPECT_EQ(readCommands(1, 40000).size(), 128);
}

TEST(CardReaderTest, AMissingFileGivesNoneAndAPulledCardStillDisconnects) {
    {
        DebugLogCapture debug;
        FakeCard card;
        card.vdMissing = true;
        const InsuredPersonData d = CardReaderServiceImpl::readWith(card);
        EXPECT_EQ(d.lastName, u"Müller-Šimek"_qs);
        EXPECT_EQ(d.insurerName, QString());
        EXPECT_TRUE(debug.contains(u"Kartenleser: Datei 2 nicht lesbar (SW 0x6a82)."_qs)) << debug.lines().join(u'\n').toStdString();
    }
    struct Case {
        const char* name;
        std::function<void(FakeCard&)> setup;
        QString message;
    };
    const std::vector<Case> cases = {
        {"pulled after the select", [](FakeCard& c) { c.pulledAfter = 2; }, u"Uebertragung zur Karte gescheitert"_qs},
        {"a response without a status word", [](FakeCard& c) { c.shortResponse = true; }, QString()},
    };
    for (const Case& c : cases) {
        FakeCard card;
        c.setup(card);
        try {
            CardReaderServiceImpl::readWith(card);
            ADD_FAILURE() << c.name;
        } catch (const CardReaderException& e) {
            EXPECT_EQ(e.error(), CardReaderError::communicationFailed) << c.name;
            EXPECT_EQ(e.detail(), c.message) << c.name;
        }
        EXPECT_EQ(card.log.last(), u"disconnect"_qs) << c.name;
    }
    // A failing disconnect reaches only the debug log.
    DebugLogCapture debug;
    FakeCard card;
    card.disconnectFails = true;
    EXPECT_EQ(CardReaderServiceImpl::readWith(card).firstName, u"Jörg"_qs);
    EXPECT_EQ(debug.lines().filter(u"Kartenleser: disconnect fehlgeschlagen: "_qs).size(), 1);
}

TEST(CardReaderTest, TheServiceReadsOnAWorkerAndThePlatformChannelAnswersNoReader) {
    CardReaderServiceImpl fake([] { return std::make_unique<FakeCard>(); });
    EXPECT_EQ(await(fake.readInsuranceCard()).lastName, u"Müller-Šimek"_qs);

    // This machine has no card terminal (and no PC/SC service): the real channel says so.
    CardReaderServiceImpl real;
    try {
        await(real.readInsuranceCard());
        ADD_FAILURE() << "read without a reader";
    } catch (const CardReaderException& e) {
        EXPECT_EQ(e.error(), CardReaderError::noReader) << e.what();
    }
}

}  // namespace
}  // namespace halvex
