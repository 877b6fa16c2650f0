#include "data/services/ai_input_log/ai_input_log_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(AiInputLogTest, InputsAreStoredEncipheredAndOnceInARow) {
    const Practice practice = createPractice(u"Praxis KI"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    bool practiceKnown = true;
    AiInputLogServiceImpl service(*admin, [&, id = practice.officeId]() -> QCoro::Task<qint64> {
        if (!practiceKnown) throw std::runtime_error("no practice stored locally");
        co_return id;
    });
    const auto stored = [&] {
        TestClient backend = serviceClient();
        const Json rows = await(
            backend->from(u"ai_field_input"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
        QStringList out;
        for (const Json& r : rows) {
            const QString input = QString::fromStdString(r["input"].get<std::string>());
            EXPECT_TRUE(FieldCrypto::isEncrypted(input)) << input.toStdString();
            out << QString::fromStdString(r["source"].get<std::string>()) + u'|' +
                       FieldCrypto::instance().decrypt(input);
        }
        return out;
    };

    await(service.log(u"appointment_finder"_qs, u" dienstags ab 16 Uhr "_qs));
    await(service.log(u"appointment_finder"_qs, u"dienstags ab 16 Uhr"_qs));  // the same text again
    await(service.log(u"waitlist"_qs, u"dienstags ab 16 Uhr"_qs));            // another source
    await(service.log(u"waitlist"_qs, u"   "_qs));                            // blank
    EXPECT_EQ(stored(),
              (QStringList{u"appointment_finder|dienstags ab 16 Uhr"_qs, u"waitlist|dienstags ab 16 Uhr"_qs}));

    // A failure is logged and not remembered: the same input is tried again.
    DebugLogCapture log;
    practiceKnown = false;
    await(service.log(u"working_hours"_qs, u"Mo-Fr 8-12"_qs));
    EXPECT_TRUE(log.contains(u"⚠️ AiInputLogService.log fehlgeschlagen: no practice stored locally"_qs));
    practiceKnown = true;
    await(service.log(u"working_hours"_qs, u"Mo-Fr 8-12"_qs));
    // A source the backend does not know fails there, also without an exception to the caller.
    await(service.log(u"unbekannt"_qs, u"Mo-Fr 8-12"_qs));
    EXPECT_FALSE(log.lines().filter(u"⚠️ AiInputLogService.log fehlgeschlagen: "_qs).size() < 2);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(stored().last(), u"working_hours|Mo-Fr 8-12"_qs);
}

}  // namespace
}  // namespace halvex
