// The current practice record: following the signed-in user's profile (or session), or the single local
// practice row without a signed-in user; never another practice's row left in the cache.
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/app_context/app_context.h"
#include "data/services/backend/auth_client.h"
#include "data/services/office/local_office_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

Office office(qint64 id, const QString& name) {
    Office o;
    o.id = id, o.name = name;
    return o;
}

struct Seen {
    std::vector<std::optional<qint64>> ids;
    Subscription sub;
    explicit Seen(const Stream<std::optional<Office>>& s)
        : sub(s.listen([this](const std::optional<Office>& o) { ids.push_back(o ? o->id : std::nullopt); })) {}
    bool last(std::optional<qint64> id) const { return !ids.empty() && ids.back() == id; }
};

TEST(OfficeServiceITest, ObserveOfficeFollowsTheSignedInUsersProfile) {
    Practice practice = createPractice(u"Praxis am Schlossberg"_qs);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    LocalOfficeService service(localOfficeId(*local.db, *device), *device, local.db->officeDao());
    service.setUserProfiles(&local.db->userProfileDao());
    UserProfile me;
    me.id = 1, me.uuid = device->auth().currentSession()->userId(), me.officeId = practice.officeId;
    me.email = practice.adminEmail;
    await(local.db->userProfileDao().insertAll({me}));
    await(local.db->officeDao().insertAll({office(practice.officeId, u"Praxis am Schlossberg"_qs)}));

    Seen seen(service.observeOffice());
    ASSERT_TRUE(spinUntil([&] { return seen.last(practice.officeId); }));

    // A profile pointing to a practice not cached yet: none until its row arrives.
    const qint64 other = practice.officeId + 1000;
    me.officeId = other;
    await(local.db->userProfileDao().insertAll({me}));
    ASSERT_TRUE(spinUntil([&] { return seen.last(std::nullopt); }));
    await(local.db->officeDao().insertAll({office(other, u"Zweitpraxis"_qs)}));
    ASSERT_TRUE(spinUntil([&] { return seen.last(other); }));

    // A profile without a practice: the first local practice row, whichever it is.
    me.officeId = 0;
    await(local.db->userProfileDao().insertAll({me}));
    await(local.db->officeDao().clearOffice());
    await(local.db->officeDao().insertAll({office(practice.officeId, u"Praxis am Schlossberg"_qs)}));
    ASSERT_TRUE(spinUntil([&] { return seen.last(practice.officeId); }));

    // Without a signed-in user the profiles are not looked at.
    TestClient anonymous = anonClient();
    LocalOfficeService signedOut(localOfficeId(*local.db, *anonymous), *anonymous, local.db->officeDao());
    signedOut.setUserProfiles(&local.db->userProfileDao());
    Seen single(signedOut.observeOffice());
    ASSERT_TRUE(spinUntil([&] { return single.last(practice.officeId); }));
}

TEST(OfficeServiceITest, AnotherPracticesRowLeftInTheCacheNeverStandsInForTheUsersOwn) {
    Practice before = createPractice(u"Praxis des Vorgängers"_qs);
    Practice mine = createPractice(u"Praxis am Hafen"_qs);
    TestClient device = signedIn(mine.adminEmail);
    DatabaseFixture local;
    LocalOfficeService service(localOfficeId(*local.db, *device), *device, local.db->officeDao());
    service.setUserProfiles(&local.db->userProfileDao());
    // The previous user's practice is all the cache holds; the new user's profile is not cached yet.
    await(local.db->officeDao().insertAll({office(before.officeId, u"Praxis des Vorgängers"_qs)}));

    EXPECT_FALSE(await(service.getOffice()).has_value());
    EXPECT_THROW(await(service.getOfficeId()), std::runtime_error);
    Seen seen(service.observeOffice());
    ASSERT_TRUE(spinUntil([&] { return seen.last(std::nullopt); }));

    // The session's practice arrives: that one it is.
    ASSERT_EQ(await(service.initialLoadFromRemote()), mine.officeId);
    EXPECT_EQ(await(service.getOffice())->id, mine.officeId);
    EXPECT_EQ(await(service.getOfficeId()), mine.officeId);
    ASSERT_TRUE(spinUntil([&] { return seen.last(mine.officeId); }));

    // Without a signed-in user the single local row is the practice.
    TestClient anonymous = anonClient();
    LocalOfficeService signedOut(localOfficeId(*local.db, *anonymous), *anonymous, local.db->officeDao());
    signedOut.setUserProfiles(&local.db->userProfileDao());
    EXPECT_EQ(await(signedOut.getOffice())->id, mine.officeId);
}


TEST(OfficeServiceITest, AStreamTakenBeforeASignInFollowsWhoeverSignsInAndOut) {
    Practice before = createPractice(u"Praxis des Vorgängers"_qs);
    Practice mine = createPractice(u"Praxis am Hafen"_qs);
    TestClient device = anonClient();
    DatabaseFixture local;
    LocalOfficeService service(localOfficeId(*local.db, *device), *device, local.db->officeDao());
    service.setUserProfiles(&local.db->userProfileDao());
    await(local.db->officeDao().insertAll({office(before.officeId, u"Praxis des Vorgängers"_qs)}));

    // Taken while nobody is signed in (a view built behind the login screen): the single local row.
    Seen seen(service.observeOffice());
    ASSERT_TRUE(spinUntil([&] { return seen.last(before.officeId); }));

    // Another user signs in: the row left in the cache no longer stands in; theirs shows once loaded.
    await(device->auth().signInWithPassword(mine.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return seen.last(std::nullopt); }));
    ASSERT_EQ(await(service.initialLoadFromRemote()), mine.officeId);
    ASSERT_TRUE(spinUntil([&] { return seen.last(mine.officeId); }));

    // A refresh of the same session keeps the practice.
    await(device->auth().refreshSession());
    await(local.db->officeDao().getOffice());  // one round on the database worker
    EXPECT_TRUE(seen.last(mine.officeId));

    // Signed out: the single local row again, without a new stream.
    await(local.db->officeDao().clearOffice());
    await(local.db->officeDao().insertAll({office(before.officeId, u"Praxis des Vorgängers"_qs)}));
    ASSERT_TRUE(spinUntil([&] { return seen.last(std::nullopt); }));
    await(device->auth().signOut(SignOutScope::Local));
    ASSERT_TRUE(spinUntil([&] { return seen.last(before.officeId); }));
}

}  // namespace
}  // namespace halvex
