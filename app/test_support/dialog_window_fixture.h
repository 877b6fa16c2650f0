#pragma once

#include "ui/shared/views/dialog_host.h"

#include "test_support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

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

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace halvex::test
