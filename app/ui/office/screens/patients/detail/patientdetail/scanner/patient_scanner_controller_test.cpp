// The scanner dialog's capture: the mirror check before the image is handed on, the display mirroring,
// and a dialog closed while the check runs.
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_controller.h"

#include "test_support/test_util.h"

#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Installs a check for one scope. The check is static and shared by all controllers, so the
// destructor resets it; otherwise it would leak into later tests along with references to dead
// locals.
struct MirrorCheckScope {
    explicit MirrorCheckScope(PatientScannerController::MirrorCheck check) { PatientScannerController::setMirrorCheck(std::move(check)); }
    ~MirrorCheckScope() { PatientScannerController::setMirrorCheck({}); }
};

// Answers after ms milliseconds, which keeps the controller suspended long enough to act on it
// meanwhile. The answer is taken by value because it has to survive the suspension.
QCoro::Task<QByteArray> after(int ms, QByteArray answer) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return answer;
}

TEST(PatientScannerControllerTest, TheCheckedImageIsShownAndHandedOnOnce) {
    struct Case {
        const char* name;
        QByteArray answer;  // of the mirror check; empty: it failed and answered nothing
        QByteArray delivered;
    };
    // The empty answer of the last case must fall back to the bytes that were captured.
    const Case cases[] = {{"mirrored", "flipped", "flipped"}, {"as captured", "captured", "captured"}, {"failed", "", "captured"}};
    for (const Case& c : cases) {
        std::vector<QByteArray> checked;
        MirrorCheckScope scope([&](QByteArray bytes) -> QCoro::Task<QByteArray> {
            checked.push_back(bytes);
            // A plain call that returns the task of after(), so only the 50 ms timer delays the
            // answer.
            return after(50, c.answer);
        });
        PatientScannerController controller;
        QSignalSpy delivered(&controller, &PatientScannerController::delivered);
        controller.capture("captured");
        // The analysing view shows the capture at once.
        EXPECT_TRUE(controller.analysing()) << c.name;
        EXPECT_EQ(controller.capturedImage(), QByteArray("captured"));
        // A second capture while analysing is ignored.
        controller.capture("second");
        ASSERT_TRUE(spinUntil([&] { return delivered.size() > 0; }, 20000)) << c.name;
        // A second delivery would follow its own 50 ms check, so 100 ms more would reveal it.
        spinFor(100);
        ASSERT_EQ(delivered.size(), 1) << c.name;
        EXPECT_EQ(delivered[0][0].toByteArray(), c.delivered) << c.name;
        EXPECT_EQ(controller.capturedImage(), c.delivered) << c.name << ": the flipped image is shown";
        // The ignored second capture must not reach the check either.
        EXPECT_EQ(checked, std::vector<QByteArray>{"captured"}) << c.name;
    }
}

TEST(PatientScannerControllerTest, MirroringTheDisplayChangesNotWhatIsHandedOnAndAClosedDialogHandsOnNothing) {
    MirrorCheckScope scope([](QByteArray bytes) { return after(80, bytes); });
    {
        PatientScannerController controller;
        QSignalSpy delivered(&controller, &PatientScannerController::delivered);
        controller.capture("captured");
        controller.toggleMirror();
        EXPECT_TRUE(controller.mirroredDisplay());
        controller.toggleMirror();
        EXPECT_FALSE(controller.mirroredDisplay());
        // The third toggle leaves the display mirrored while the check is pending, so the bytes
        // compared below show that the flag does not affect them.
        controller.toggleMirror();
        ASSERT_TRUE(spinUntil([&] { return delivered.size() == 1; }, 20000));
        EXPECT_EQ(delivered[0][0].toByteArray(), QByteArray("captured"));
    }
    int deliveries = 0;
    {
        auto controller = std::make_unique<PatientScannerController>();
        QObject::connect(controller.get(), &PatientScannerController::delivered, [&] { ++deliveries; });
        controller->capture("captured");
        // Destroys the controller while its 80 ms check is still running.
        controller.reset();
    }
    // Waits well past the 80 ms, so the check has resumed without its controller before the count
    // is read.
    spinFor(200);
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace halvex
