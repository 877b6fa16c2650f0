#include "platform/linux/sane_scanner.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Also when CTest lists the tests, which it does without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The scanner channel runs the helper of this build.
    halvex::host::SaneScanner::setDefaultHelper(QStringLiteral(HALVEX_SANE_HELPER));
    return RUN_ALL_TESTS();
}
