#include <QGuiApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A GUI application (offscreen unless told otherwise): fonts and view items need one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("halvex-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("app_tests"));
    if (!qEnvironmentVariableIsSet("HALVEX_TEST_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return RUN_ALL_TESTS();
}
