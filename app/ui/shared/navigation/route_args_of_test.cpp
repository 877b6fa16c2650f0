/*
 * Drives a real AppRouter with a signed-in session and asks routeArgsOf for the arguments of its
 * stack entries. One lookup must return the record, then a table of lookups and a final one with
 * another type must each come back empty.
 */
#include "ui/shared/navigation/route_args_of.h"

#include "test_support/test_util.h"
#include "ui/shared/navigation/route_args.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(RouteArgsOf, GivesTheEntrysArgumentsOnlyWhenTheyAreOfTheAskedType) {
    Session session;
    session.accessToken = u"token"_qs;
    // AuthGuard needs the session and OfficeGuard a non-null office_id; lacking either, the guards
    // would redirect and the complaints page would not be reached.
    session.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
    const SessionSource source = [&session] { return std::optional<Session>(session); };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.start();
    router.navigate(routeTo(ComplaintsRouteArgs{.patientId = 7}));
    // Fixes the stack before ids are taken from it: front is the shell, back the complaints page.
    ASSERT_EQ(router.stackRouteNames(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs}));
    const int shell = router.entries().front().id;
    const int complaints = router.entries().back().id;

    const auto args = routeArgsOf<ComplaintsRouteArgs>(&router, complaints);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->patientId, 7);

    QObject notARouter;
    struct Case {
        const char* name;
        QObject* router;
        int entryId;
    };
    for (const Case& c : {Case{"an entry without arguments", &router, shell},
                          Case{"an entry id not on the stack", &router, complaints + 100},
                          Case{"an object that is not a router", &notARouter, complaints},
                          Case{"no router", nullptr, complaints}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(routeArgsOf<ComplaintsRouteArgs>(c.router, c.entryId).has_value());
    }
    // The entry does hold a record here, so the type check alone has to refuse it.
    EXPECT_FALSE(routeArgsOf<CreateComplaintRouteArgs>(&router, complaints).has_value()) << "arguments of another type";
}

}  // namespace
}  // namespace halvex
