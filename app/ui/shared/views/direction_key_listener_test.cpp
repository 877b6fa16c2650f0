/*
 * Loads a small QML window around a DirectionKeyListener, sends it key events and reads the
 * counters back from the root object. The outer item counts the keys that the listener leaves
 * unaccepted, since Qt Quick passes those on to the parent.
 */
#include "test_support/test_util.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

// The arrow keys of DirectionKeyListener.qml, with key repeats that Qt Quick Test cannot send.
TEST(DirectionKeyListener, ArrowKeysRunTheirActionOnceRepeatsAndOtherKeysPass) {
    // Declared before the root object so that it is destroyed after it.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Halvex
        Window {
            width: 300; height: 200; visible: true
            property int leftPresses: 0
            property int rightPresses: 0
            property int passed: 0
            Item {
                anchors.fill: parent
                Keys.onPressed: event => passed++
                DirectionKeyListener {
                    anchors.fill: parent
                    leftAction: function() { leftPresses++ }
                }
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    // Key events sent to the window go to its active focus item; without one, no counter would
    // move.
    ASSERT_TRUE(halvex::test::spinUntil([&] { return window->activeFocusItem() != nullptr; }, 20000));

    // Press and release carry the same repeat flag. sendEvent delivers synchronously, so the
    // counters can be read right after.
    auto press = [&](int key, bool repeat) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(window, &up);
    };
    press(Qt::Key_Left, false);
    press(Qt::Key_Left, true);  // held: repeats run nothing
    press(Qt::Key_Left, true);
    EXPECT_EQ(root->property("leftPresses").toInt(), 1);
    EXPECT_EQ(root->property("passed").toInt(), 2);  // the repeats went on

    press(Qt::Key_Right, false);  // no action given: passed on
    press(Qt::Key_Up, false);
    press(Qt::Key_Down, false);
    press(Qt::Key_A, false);
    EXPECT_EQ(root->property("rightPresses").toInt(), 0);
    // Two repeats of Left plus Right, Up, Down and A make 6.
    EXPECT_EQ(root->property("passed").toInt(), 6);
}
