#include <QCoreApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("halvex-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("app_tests"));
    if (!qEnvironmentVariableIsSet("HALVEX_TEST_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return RUN_ALL_TESTS();
}
