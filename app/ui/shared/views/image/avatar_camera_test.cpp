/*
 * Runs the avatar camera dialog in the test window, once with a photo fed into its PlatformCamera
 * and once with no camera at all. Both tests start the coroutine, look up the dialog's items by
 * object name, bring the dialog to its end and only then await the flow, which cannot finish while
 * the dialog is open.
 */
#include "ui/shared/views/image/avatar_camera.h"
#include "ui/shared/views/image/camera_view.h"

#include "ui/shared/views/dialog_host.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/test_util.h"

#include <QImage>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using AvatarCameraTest = test::DialogWindowTest;

// No camera is attached to the test machine: the taken photo is handed to the camera where the
// image capture hands it over.
TEST_F(AvatarCameraTest, TakenPhotoClosesTheDialogBeforeTheActionRuns) {
    QByteArray received;
    // Starts at -1 so that an action that never ran fails the check for 0 below.
    int openWhileActionRan = -1;
    auto flow = showAvatarCameraDialog([&](QByteArray bytes) -> QCoro::Task<void> {
        openWhileActionRan = DialogHost::shared().openCount();
        received = bytes;
        co_return;
    });
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    auto* box = dialog->findChild<QQuickItem*>(u"cameraBox"_qs);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->width(), 4.0 / 3.0 * box->height());  // 4:3 inside 16 px of the window
    // The 800 px width less 16 px on both sides leaves at most 768 px.
    EXPECT_LE(box->width(), 800 - 32);
    auto* camera = dialog->findChild<PlatformCamera*>(u"platformCamera"_qs);
    ASSERT_TRUE(camera);
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x40, 0x84, 0x5A));
    // Takes the real path from here on: the image is encoded as JPEG and emitted as captured, and
    // the dialog closes with those bytes.
    camera->deliver(photo);
    test::await(std::move(flow));
    EXPECT_EQ(openWhileActionRan, 0);
    const QImage taken = QImage::fromData(received, "JPEG");
    EXPECT_EQ(taken.size(), QSize(640, 480));
    // JPEG is lossy, so green may stray by 4 from 0x84: 128 to 136 pass.
    EXPECT_NEAR(qGreen(taken.pixel(320, 240)), 0x84, 4);
}

TEST_F(AvatarCameraTest, WithoutCameraTheDialogSaysSoAndRunsNothing) {
    // With a camera attached the error text would not appear, so the checks below would mean
    // nothing.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "a camera is attached to this machine";
    bool ran = false;
    auto flow = showAvatarCameraDialog([&](QByteArray) -> QCoro::Task<void> {
        ran = true;
        co_return;
    });
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    auto* error = dialog->findChild<QQuickItem*>(u"cameraError"_qs);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), u"Keine Kamera gefunden."_qs);
    EXPECT_FALSE(dialog->findChild<QQuickItem*>(u"shutterButton"_qs)->isVisible());
    EXPECT_FALSE(dialog->findChild<QQuickItem*>(u"cameraStarting"_qs)->isVisible());
    EXPECT_FALSE(dialog->findChild<QQuickItem*>(u"cameraPreview"_qs)->isVisible());
    auto* camera = dialog->findChild<PlatformCamera*>(u"platformCamera"_qs);
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->ready());
    // Without a started camera the request is refused at once and no picture will follow.
    EXPECT_FALSE(camera->capture());
    EXPECT_TRUE(DialogHost::shared().dismissTop());  // a tap outside
    test::await(std::move(flow));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace halvex
