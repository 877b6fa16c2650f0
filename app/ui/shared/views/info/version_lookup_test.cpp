/*
 * Checks the version line of the QML view with a known, a missing and a failing answer. Each case
 * installs its own delayed source, creates the view, and looks at the line both before and after
 * the answer.
 */
#include "ui/shared/views/info/version_lookup.h"

#include "test_support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

// The version line waits for the package information and shows nothing when it cannot be read.
TEST(VersionLine, ShowsTheVersionOnlyOnceItHasArrived) {
    struct Case {
        const char* name;
        std::optional<QString> answer;
        bool throws;
        QString shown;
    };
    const Case cases[] = {
        {"known", u"1.4.2"_qs, false, u"Version: 1.4.2"_qs},
        {"unknown", std::nullopt, false, {}},
        {"failed", std::nullopt, true, {}},
    };
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        // Must be installed before the component is created, because the lookup asks for its
        // source from the event loop. The 100 ms delay leaves time to observe the view without an
        // answer.
        VersionLookup::setSource([&]() -> QCoro::Task<std::optional<QString>> {
            QTimer timer;
            timer.start(100);
            co_await timer;
            answered = true;
            if (c.throws) throw std::runtime_error("no package information");
            co_return c.answer;
        });
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Halvex\nVersion { width: 300 }", QUrl());
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(view) << component.errorString().toStdString();
        auto* line = view->findChild<QQuickItem*>(u"versionLine"_qs);
        ASSERT_TRUE(line);
        // Lets the queued lookup start but stays well inside the 100 ms delay, so the line must
        // still be hidden and take no height.
        test::spinFor(20);
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(view->implicitHeight(), 0);
        ASSERT_TRUE(test::spinUntil([&] { return answered; }));
        // Shown once the answer is in (none: a while without it).
        test::spinUntil([&] { return line->isVisible() == !c.shown.isEmpty(); }, c.shown.isEmpty() ? 20 : 20000);
        // The spin above discards its result, so a timeout there shows up as a failure here.
        EXPECT_EQ(line->isVisible(), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) EXPECT_EQ(line->property("text").toString(), c.shown);
        EXPECT_EQ(view->implicitHeight() > 0, !c.shown.isEmpty());
    }
    // The static source would otherwise keep a lambda that refers to this test's locals; an empty
    // one restores the default.
    VersionLookup::setSource({});
}

}  // namespace
}  // namespace halvex
