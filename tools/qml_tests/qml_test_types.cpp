#include "qml_test_types.h"

#include <QtQml/qqml.h>

namespace halvex::qmltest {

void TestClock::setNow(const QDateTime& now) {
    *m_nowMs = now.toMSecsSinceEpoch();
    auto ms = m_nowMs;
    Clock::setSource([ms] { return Timestamp::fromMillis(*ms, false); });
}

void TestClock::advanceMs(int ms) { *m_nowMs += ms; }

void registerQmlTestTypes() {
    qmlRegisterType<SampleViewModel>("HalvexTest", 1, 0, "SampleViewModel");
    qmlRegisterType<TestClock>("HalvexTest", 1, 0, "TestClock");
}

}  // namespace halvex::qmltest
