// The health-card read over a scripted card-reader channel that answers like the host with a statutory
// health card inserted: the command sequence, the failures of each step and their user texts.
#include "data/services/card_reader/card_reader_service.h"

#include "core/debug_log.h"
#include "core/host_messenger.h"
#include "test_support/health_card_files.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped digit gives a
// shorter or shifted array and no error.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The message is expected back word for word in the case "pulled after the select", which shows
// that host text reaches the CardReaderException.
const MethodAnswer kTransmitFailed = MethodAnswer::error(u"transmit_failed"_qs, u"Uebertragung zur Karte gescheitert"_qs);

// The host's card-reader channel with one reader and a health card in it: files addressed by short
// identifier, then by offset in the file addressed last, answered in pieces of at most 256 bytes.
struct FakeCardHost : HostMessenger {
    QStringList readers{u"Cherry ST-1144 00 00"_qs};
    // An unset answer means the host's normal success. A set connect or disconnect answer replaces
    // only the reply: the call is still logged, so tests can tell a refused step from one that was
    // not tried.
    std::optional<MethodAnswer> listAnswer, connectAnswer, disconnectAnswer;
    bool hasHealthApplication = true;
    bool vdMissing = false;
    bool served = true;
    // With -1 the card stays in. With 1 the SELECT is answered and the first READ BINARY fails.
    int pulledAfter = -1;  // commands answered before the card is pulled
    // Each transmit then succeeds on the channel but carries one byte, one less than a status word
    // needs.
    bool shortResponse = false;
    QByteArray pd = personalFile(), vd = insuranceFile();
    // Kept between commands, because a read with a plain offset does not name its file; a read by
    // short identifier has to come first.
    int current = 0;
    // Holds connect and disconnect only; card commands go to `apdus`, so session handling and
    // command sequence are compared separately.
    QStringList log;
    QList<QByteArray> apdus;

    // Answers without suspending. The served and channel check comes first, so a host that does
    // not serve the channel logs nothing.
    QCoro::Task<MethodAnswer> invokeMethod(QString channel, QString method, QVariant arguments) override {
        if (!served || channel != kCardReaderChannel) co_return MethodAnswer::notImplemented();
        if (method == u"listReaders") co_return listAnswer.value_or(MethodAnswer::success(readers));
        if (method == u"connect") {
            log << u"connect "_qs + arguments.toMap().value(u"reader"_qs).toString();
            co_return connectAnswer.value_or(MethodAnswer::success(true));
        }
        if (method == u"disconnect") {
            log << u"disconnect"_qs;
            co_return disconnectAnswer.value_or(MethodAnswer::success());
        }
        if (method != u"transmit") co_return MethodAnswer::notImplemented();
        // Tested before the command is recorded, so `apdus` lists answered commands only and its
        // size can serve as the counter.
        if (pulledAfter >= 0 && apdus.size() >= pulledAfter) co_return kTransmitFailed;
        const QByteArray apdu = arguments.toMap().value(u"apdu"_qs).toByteArray();
        apdus << apdu;
        co_return MethodAnswer::success(shortResponse ? QByteArray(1, '\x90') : respond(apdu));
    }

    QByteArray respond(const QByteArray& apdu) {
        // The SELECT is compared byte for byte, so one with other parameters or an appended length
        // byte falls through to 6D00, the status for an unknown instruction.
        if (apdu == hex("00A4040C06D27600000102")) return hasHealthApplication ? hex("9000") : hex("6A82");
        if (apdu.size() != 5 || !apdu.startsWith(hex("00B0"))) return hex("6D00");
        const quint8 p1 = quint8(apdu[2]), p2 = quint8(apdu[3]);
        // A length byte of 00 asks for 256 bytes, as one byte cannot hold that number.
        const int length = quint8(apdu[4]) == 0 ? 256 : quint8(apdu[4]);
        int offset = (p1 << 8) | p2;
        // The top bit of P1 chooses the addressing. P1 = 0x81 selects file 1 and leaves P2 as the
        // offset; P1 = 0x01 with P2 = 0x00 means offset 256 in the file selected earlier, which
        // leaves 15 bits for offsets.
        if (p1 & 0x80) {
            current = p1 & 0x1F;
            offset = p2;
            if (current == 2 && vdMissing) return hex("6A82");
        }
        const QByteArray& file = current == 1 ? pd : vd;
        // An offset equal to the size is refused too: a 512-byte file answers offsets 0 and 256 in
        // full and gives 6B00 at 512.
        if (offset >= file.size()) return hex("6B00");
        const QByteArray part = file.mid(offset, length);
        // 6282 marks a piece shorter than requested: 850 bytes are three pieces of 256 and one of
        // 82. A last piece that is exactly full gets 9000, so the reader learns of the end only
        // from the next command.
        return part + (part.size() < length ? hex("6282") : hex("9000"));
    }
};

// The service is a local, so the task has to finish inside this function; `await` hands back its
// result or lets its exception through to the test.
InsuredPersonData read(FakeCardHost& host) {
    CardReaderServiceImpl service(&host);
    return await(service.readInsuranceCard());
}

// The READ BINARY commands of a file of `size` bytes in 256-byte pieces (the first by short file
// identifier), while the offset can be addressed.
QList<QByteArray> readCommands(int sfi, int size) {
    QList<QByteArray> out{hex("00B0") + char(0x80 | sfi) + hex("0000")};
    // `offset <= size` includes the one refused command after a file whose size is a multiple of
    // 256. For 512 bytes the offsets are 256 and 512; for 850 bytes they are 256, 512 and 768.
    for (int offset = 256; offset <= size && offset <= 0x7FFF; offset += 256)
        out << hex("00B0") + char(offset >> 8) + char(offset & 0xFF) + hex("00");
    return out;
}

TEST(CardReaderTest, TheHealthCardIsReadAndItsXmlTakenOver) {
    FakeCardHost host;
    host.pd = personalFile(0, 600);
    // Guards the test itself: a file over 448 bytes takes at least two pieces, so the values below
    // have passed through the joining of pieces.
    ASSERT_GT(host.pd.size(), 0x1C0);
    const InsuredPersonData d = read(host);
    EXPECT_EQ(d.firstName, u"Jörg"_qs);
    EXPECT_EQ(d.lastName, u"Müller-Šimek"_qs);
    EXPECT_EQ(d.street, u"Hauptstraße"_qs);
    EXPECT_EQ(d.zipCode, u"79098"_qs) << "the street address, not the post box";
    EXPECT_EQ(d.birthDate, QDate(1985, 2, 10));
    EXPECT_EQ(d.insuranceNumber, u"A123456780"_qs);
    EXPECT_EQ(d.insurerName, u"AOK Baden-Württemberg"_qs) << "the insurer, not the billing one";
    EXPECT_EQ(d.insurerIk, u"108018007"_qs);
    // Comparing the whole log also rules out a second connect and a session left open after a
    // successful read.
    EXPECT_EQ(host.log, (QStringList{u"connect Cherry ST-1144 00 00"_qs, u"disconnect"_qs}));
}

TEST(CardReaderTest, TheSelectAloneThenEachFileInPiecesByShortIdentifier) {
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
        FakeCardHost host;
        host.pd = personalFile(c.pdSize, c.pdSize > 800 ? 200 : 0);
        // Checked for the 40,000-byte file as well, where at most the first 32,768 bytes arrive:
        // the record must still be found in the part that was read.
        EXPECT_EQ(read(host).lastName, u"Müller-Šimek"_qs);
        QList<QByteArray> expected{hex("00A4040C06D27600000102")};
        // The insurance file follows the personal file without a second SELECT, and comparing the
        // full list catches extra, missing or reordered commands.
        expected << c.pdCommands << readCommands(2, int(host.vd.size()));
        EXPECT_EQ(host.apdus, expected);
    }
    // One command by short identifier plus 127 with offsets 0x0100 to 0x7F00 make 128; the next
    // offset, 0x8000, would set the bit that marks a short identifier.
    EXPECT_EQ(readCommands(1, 40000).size(), 128);
}

// The error, the host's message and whether the session was closed, for each way a read fails.
TEST(CardReaderTest, EachFailingStepGivesItsErrorAndAnOpenSessionIsClosed) {
    struct Case {
        const char* name;
        std::function<void(FakeCardHost&)> setup;
        CardReaderError error;
        std::optional<QString> message;
        QStringList log;
    };
    // A disconnect is expected only once connect has answered true; a refused or failed connect
    // leaves no session to close.
    const QStringList connected{u"connect Cherry ST-1144 00 00"_qs, u"disconnect"_qs};
    const QStringList connectOnly{u"connect Cherry ST-1144 00 00"_qs};
    // The cases follow the order of a read: listing, connect, select, files. A failed listing
    // counts as no reader and drops the host's "kaputt", whereas a failed connect keeps the host's
    // message.
    const std::vector<Case> cases = {
        {"no reader", [](FakeCardHost& h) { h.readers.clear(); }, CardReaderError::noReader, std::nullopt, {}},
        {"the listing fails", [](FakeCardHost& h) { h.listAnswer = MethodAnswer::error(u"x"_qs, u"kaputt"_qs); },
         CardReaderError::noReader, std::nullopt, {}},
        {"no card", [](FakeCardHost& h) { h.connectAnswer = MethodAnswer::success(false); }, CardReaderError::noCard, std::nullopt,
         connectOnly},
        {"the service is gone",
         [](FakeCardHost& h) { h.connectAnswer = MethodAnswer::error(u"no_reader"_qs, u"Smartcard-Dienst nicht erreichbar"_qs); },
         CardReaderError::noReader, u"Smartcard-Dienst nicht erreichbar"_qs, connectOnly},
        {"the card does not answer",
         [](FakeCardHost& h) { h.connectAnswer = MethodAnswer::error(u"connect_failed"_qs, u"Karte nicht ansprechbar"_qs); },
         CardReaderError::communicationFailed, u"Karte nicht ansprechbar"_qs, connectOnly},
        {"a bank card", [](FakeCardHost& h) { h.hasHealthApplication = false; }, CardReaderError::notAHealthCard, std::nullopt, connected},
        {"no XML in either file", [](FakeCardHost& h) { h.pd = hex("0004") + "abcd"; h.vd = hex("0FFF"); },
         CardReaderError::unreadableData, std::nullopt, connected},
        {"no last name or number",
         [](FakeCardHost& h) {
             // Well-formed XML with a first name only: the file parses, but the record has neither
             // last name nor insurance number and so is not usable.
             const QByteArray gz = gzip("<?xml version=\"1.0\"?><a><Vorname>Lea</Vorname></a>");
             // The two bytes before the gzip data put it at offset 2, where the personal data
             // parser looks first; here they hold the length, high byte first.
             h.pd = QByteArray(1, char(gz.size() >> 8)) + char(gz.size() & 0xFF) + gz;
             // One byte is shorter than the insurance file's fixed offset of 8, so this file
             // yields no record and cannot add a number.
             h.vd = hex("00");
         },
         CardReaderError::unreadableData, std::nullopt, connected},
        {"pulled after the select", [](FakeCardHost& h) { h.pulledAfter = 1; }, CardReaderError::communicationFailed,
         u"Uebertragung zur Karte gescheitert"_qs, connected},
        {"a response without a status word", [](FakeCardHost& h) { h.shortResponse = true; }, CardReaderError::communicationFailed,
         std::nullopt, connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCardHost host;
        c.setup(host);
        try {
            read(host);
            // Without this a read that wrongly succeeds would skip the checks in the handler. An
            // exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const CardReaderException& e) {
            EXPECT_EQ(e.error(), c.error) << e.what();
            EXPECT_EQ(e.message(), c.message);
        }
        // Compared after the exception has arrived, so the disconnect must have been sent before
        // the error reached the caller.
        EXPECT_EQ(host.log, c.log);
    }
}

TEST(CardReaderTest, AMissingFileGivesNoneAndAFailingDisconnectIsOnlyLogged) {
    {
        // The capture is created before the read whose lines it should hold, and the block ends it
        // before the second capture starts.
        DebugLogCapture debug;
        FakeCardHost host;
        host.vdMissing = true;
        const InsuredPersonData d = read(host);
        EXPECT_EQ(d.lastName, u"Müller-Šimek"_qs);
        EXPECT_EQ(d.insurerName, QString());
        EXPECT_TRUE(debug.contains(u"Kartenleser: Datei 2 nicht lesbar (SW 0x6a82)."_qs)) << debug.lines().join(u'\n').toStdString();
    }
    DebugLogCapture debug;
    FakeCardHost host;
    host.disconnectAnswer = MethodAnswer::error(u"not_connected"_qs, u"Keine Kartensitzung"_qs);
    EXPECT_EQ(read(host).firstName, u"Jörg"_qs);
    // A failed disconnect must not cost the record already read; it leaves exactly one log line.
    EXPECT_EQ(debug.lines().filter(u"Kartenleser: disconnect fehlgeschlagen: "_qs).size(), 1);
}

TEST(CardReaderTest, AHostWithoutTheChannelFailsPlainlyAndTheTextsNameEachError) {
    FakeCardHost host;
    host.served = false;
    CardReaderServiceImpl service(&host);
    bool plain = false;
    try {
        // The handler for CardReaderException stands first because that type derives from
        // std::exception; in the other order a card error would also set `plain`.
        await(service.readInsuranceCard());
    } catch (const CardReaderException&) {
    } catch (const std::exception&) {
        plain = true;
    }
    EXPECT_TRUE(plain) << "not a card error: the callers show their general text";
    EXPECT_TRUE(host.log.isEmpty());

    EXPECT_EQ(CardReaderException(CardReaderError::noCard).toString(), u"CardReaderException(noCard: null)"_qs);
    EXPECT_EQ(CardReaderException(CardReaderError::noReader, u"Kein Kartenlesegeraet gefunden"_qs).toString(),
              u"CardReaderException(noReader: Kein Kartenlesegeraet gefunden)"_qs);
    // Has one entry for each value of CardReaderError; a new value needs its text added here.
    const std::pair<CardReaderError, QString> texts[] = {
        {CardReaderError::unsupportedPlatform, u"Das Kartenlesen gibt es nur in der Windows- und der Mac-App."_qs},
        {CardReaderError::noReader, u"Es ist kein Kartenlesegerät angeschlossen. Bitte Gerät einstecken und erneut versuchen."_qs},
        {CardReaderError::noCard, u"Es steckt keine Karte im Lesegerät."_qs},
        {CardReaderError::notAHealthCard,
         u"Diese Karte ist keine Gesundheitskarte. Für Berufsgenossenschaften gibt es keine Karte — dort die Daten bitte von Hand erfassen."_qs},
        {CardReaderError::unreadableData, u"Die Karte konnte gelesen werden, enthielt aber keine verwertbaren Versichertendaten."_qs},
        {CardReaderError::communicationFailed,
         u"Die Verbindung zum Lesegerät ist abgebrochen. Bitte Karte neu einstecken und erneut versuchen."_qs},
    };
    for (const auto& [error, text] : texts) EXPECT_EQ(userText(error), text) << enumName(error).toStdString();
}

}  // namespace
}  // namespace halvex
