#include "data/di/service_registry.h"

#include "test_support/test_util.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// Records construction, dispose and destruction in one shared journal.
struct Journal {
    QStringList events;
};

struct Service {
    virtual ~Service() = default;
};

template <int N>
struct Probe : Service {
    Probe(Journal& j) : journal(j) { journal.events << u"create "_qs + QString::number(N); }
    ~Probe() override { journal.events << u"destroy "_qs + QString::number(N); }
    Journal& journal;
};

TEST(ServiceRegistry, FourKindsAndTheirLifetimes) {
    Journal j;
    ServiceRegistry r;
    r.registerSingleton(std::make_unique<Probe<1>>(j));
    r.registerLazySingleton<Probe<2>>([&] { return std::make_unique<Probe<2>>(j); });
    r.registerLazySingleton<Probe<3>>([&] { return std::make_unique<Probe<3>>(j); }, [&](Probe<3>&) -> QCoro::Task<void> {
        j.events << u"dispose 3"_qs;
        co_return;
    });
    r.registerSingletonAsync<Probe<4>>([&]() -> QCoro::Task<std::unique_ptr<Probe<4>>> {
        QTimer t;
        t.start(20);
        co_await t;
        co_return std::make_unique<Probe<4>>(j);
    });

    EXPECT_EQ(j.events, QStringList{u"create 1"_qs});  // lazy ones wait for their first lookup
    EXPECT_FALSE(r.isReady<Probe<4>>());
    EXPECT_THROW(r.get<Probe<4>>(), std::logic_error);  // not ready before its task completed
    await(r.allReady());
    EXPECT_TRUE(r.isReady<Probe<4>>());

    Probe<3>& first = r.get<Probe<3>>();
    EXPECT_EQ(&first, &r.get<Probe<3>>());  // one instance, kept
    EXPECT_EQ(j.events, (QStringList{u"create 1"_qs, u"create 4"_qs, u"create 3"_qs}));

    j.events.clear();
    await(r.reset());
    // Reverse order of registration; Probe<2> was never created, so nothing of it runs.
    EXPECT_EQ(j.events, (QStringList{u"destroy 4"_qs, u"dispose 3"_qs, u"destroy 3"_qs, u"destroy 1"_qs}));
    EXPECT_EQ(r.size(), 0u);
    EXPECT_FALSE(r.isRegistered<Probe<1>>());
}

TEST(ServiceRegistry, LookupFailures) {
    Journal j;  // outlives the registry, whose services write to it when destroyed
    ServiceRegistry r;
    EXPECT_THROW(r.get<Service>(), std::logic_error);

    r.registerSingleton<Service>(std::make_unique<Probe<1>>(j));  // registered under its abstract type
    EXPECT_NO_THROW(r.get<Service>());
    EXPECT_FALSE(r.isRegistered<Probe<1>>());
    EXPECT_THROW(r.registerSingleton<Service>(std::make_unique<Probe<2>>(j)), std::logic_error);

    r.registerSingletonAsync<Probe<3>>([]() -> QCoro::Task<std::unique_ptr<Probe<3>>> {
        throw std::runtime_error("file is not a database");
        co_return std::unique_ptr<Probe<3>>();
    });
    try {
        await(r.allReady());
        FAIL() << "allReady must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "file is not a database");
    }
    EXPECT_THROW(r.get<Probe<3>>(), std::logic_error);
}

TEST(ServiceRegistry, ReferencesAreNotOwnedAndDisposeErrorsDoNotStopTheReset) {
    Journal j;
    Probe<1> owned(j);
    {
        ServiceRegistry r;
        r.registerReference(owned);
        r.registerSingleton(std::make_unique<Probe<2>>(j), ServiceRegistry::Dispose<Probe<2>>([](Probe<2>&) -> QCoro::Task<void> {
                                throw std::runtime_error("boom");
                                co_return;
                            }));
        EXPECT_EQ(&r.get<Probe<1>>(), &owned);
        await(r.reset());
    }
    EXPECT_EQ(j.events, (QStringList{u"create 1"_qs, u"create 2"_qs, u"destroy 2"_qs}));
}

}  // namespace
}  // namespace halvex
