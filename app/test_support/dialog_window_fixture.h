#pragma once

#include "ui/shared/views/dialog_host.h"

#include "test_support/test_util.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace halvex::test {

// A real window with the dialog layer, as the root view has it; open dialogs are dismissed after each test.
class DialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData(R"(
            import QtQuick
            import Halvex
            Window {
                width: 800; height: 600; visible: true
                DialogLayer {}
            })",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().host() != nullptr; }));
    }
    void TearDown() override {
        DialogHost::shared().dismissAll();
        window.reset();
        engine.reset();
    }

    // The dialog shown last, once one is open (none after two seconds).
    static QQuickItem* topView() {
        spinUntil([] { return !DialogHost::shared().openViews().isEmpty(); }, 2000);
        const auto views = DialogHost::shared().openViews();
        return views.isEmpty() ? nullptr : views.last();
    }

    // The dialog on top once it is the one of that object name (none after ten seconds).
    static QQuickItem* dialogNamed(const QString& name) {
        QQuickItem* top = nullptr;
        spinUntil([&] {
            const auto views = DialogHost::shared().openViews();
            top = views.isEmpty() ? nullptr : views.last();
            return top && top->objectName() == name;
        }, 10000);
        return top && top->objectName() == name ? top : nullptr;
    }
    // The item of a dialog with an object name, or a frame's button property of that name.
    static QQuickItem* part(QQuickItem* dialog, const QString& name) {
        if (auto* item = qvariant_cast<QQuickItem*>(QQmlProperty::read(dialog, name))) return item;
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* in) -> QQuickItem* {
            for (QQuickItem* c : in->childItems()) {
                if (c->objectName() == name) return c;
                if (QQuickItem* found = find(c)) return found;
            }
            return nullptr;
        };
        return find(dialog);
    }
    // Presses a button of a dialog (its pressAction).
    static void press(QQuickItem* dialog, const char* button) {
        QQuickItem* item = part(dialog, QString::fromLatin1(button));
        ASSERT_TRUE(item) << button;
        QJSValue action = QQmlProperty::read(item, u"pressAction"_qs).value<QJSValue>();
        ASSERT_TRUE(action.isCallable()) << button;
        action.call();
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace halvex::test
