// The actor headers of lock states.
#include "data/services/audit_actor/audit_actor_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The expected roles follow effectiveRole: the signed-in profile has the role admin in four of the
// five cases, yet the headers say therapist, therapist, receptionist and admin.
TEST(AuditActorService, HeadersNameTheActingPerson) {
    UserProfile admin;
    admin.id = 1;
    admin.email = u"chefin@praxis.de"_qs;
    admin.role = u"admin"_qs;
    Therapist lena;
    lena.id = 5;
    lena.firstName = u"Jürgen"_qs;
    lena.lastName = u"Müller"_qs;
    // A copy of the first therapist with an empty last name. Joining the names gives a trailing
    // space, which must not reach the header.
    Therapist single = lena;
    single.id = 6;
    single.lastName = u""_qs;

    // Builds a state with both therapists in the list, so therapistId decides which one is active.
    auto state = [&](ActiveAccessType access, std::optional<qint64> therapistId, std::optional<UserRole> role, bool signedIn = true) {
        AppLockState s;
        if (signedIn) s.authenticatedUser = admin;
        s.therapists = {lena, single};
        s.activeAccessType = access;
        s.activeTherapistId = therapistId;
        s.effectiveRole = role;
        return s;
    };
    // The last row has no account and no role: the name is empty and the role falls back to
    // receptionist.
    const struct {
        AppLockState state;
        QString name;
        QByteArray role;
    } cases[] = {
        {state(ActiveAccessType::therapist, 5, UserRole::therapist), u"Jürgen Müller"_qs, "therapist"},
        {state(ActiveAccessType::therapist, 6, UserRole::therapist), u"Jürgen"_qs, "therapist"},
        {state(ActiveAccessType::localUser, std::nullopt, UserRole::receptionist), u"chefin@praxis.de"_qs, "receptionist"},
        {state(ActiveAccessType::authenticatedUser, std::nullopt, UserRole::admin), u"chefin@praxis.de"_qs, "admin"},
        {state(ActiveAccessType::none, std::nullopt, std::nullopt, false), u""_qs, "receptionist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const HeaderList h = AuditActorService::headersFor(c.state);
        // Stops the test here on a wrong size, because the next lines index both entries.
        ASSERT_EQ(h.size(), 2);
        EXPECT_EQ(h[0].first, "x-actor-name-b64");
        EXPECT_EQ(h[0].second, c.name.isEmpty() ? QByteArray() : c.name.toUtf8().toBase64());
        // Decoding back shows that the bytes are UTF-8, which the umlauts would reveal otherwise.
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(h[0].second)), c.name);
        EXPECT_EQ(h[1], (QPair<QByteArray, QByteArray>{"x-actor-role", c.role}));
    }
    // The umlaut takes two bytes.
    EXPECT_EQ(QByteArray::fromBase64(AuditActorService::headersFor(cases[0].state)[0].second).size(), 15);
}

}  // namespace
}  // namespace halvex
