#include "ui/shared/help/one_time_hints.h"

#include "core/stream.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/preferences/preferences.h"
#include "test_support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace halvex {
namespace {

// A hint asks whether it was seen; the answer waits for the person's scope, which the test gives.
class OneTimeHintsAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto scope = this->scope;
        OneTimeHints::setMemory(std::make_shared<OneTimeHintMemory>(preferences, [scope]() -> QCoro::Task<QString> {
            co_return (co_await scope.first()).value_or(u"device"_qs);
        }));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\n"
                          "Item {\n"
                          "  property int answer: 0\n"
                          "  Component.onCompleted: OneTimeHints.hasSeen(\"rail\").then(seen => answer = seen ? 1 : 2)\n"
                          "}\n",
                          QUrl());
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
    }
    void TearDown() override {
        root.reset();
        engine.reset();
        OneTimeHints::setMemory(nullptr);
    }

    InMemoryPreferences preferences;
    Stream<QString> scope = Stream<QString>::replaying();
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
};

TEST_F(OneTimeHintsAnswerTest, TheAnswerReachesTheAskingView) {
    test::spinFor(20);
    EXPECT_EQ(root->property("answer").toInt(), 0);
    scope.add(u"user_7"_qs);
    ASSERT_TRUE(test::spinUntil([&] { return root->property("answer").toInt() == 2; }));
}

// A view torn down with its engine before the answer came (a test's end, the window closing): the
// answer finds no engine to call into and is dropped.
TEST_F(OneTimeHintsAnswerTest, AnAnswerAfterTheEngineWentIsDropped) {
    root.reset();
    engine.reset();
    scope.add(u"user_7"_qs);
    test::spinFor(50);
}

}  // namespace
}  // namespace halvex
