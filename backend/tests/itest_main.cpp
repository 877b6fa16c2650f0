#include "stand_in.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

class StandInEnvironment : public ::testing::Environment {
public:
    void SetUp() override { halvex::test::StandIn::instance().start(); }
    void TearDown() override { halvex::test::StandIn::instance().stop(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A GUI application (offscreen unless told otherwise): the sign-in flow drives real views.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("halvex-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("backend_itests"));
    if (!qEnvironmentVariableIsSet("HALVEX_TEST_VERBOSE")) QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    ::testing::AddGlobalTestEnvironment(new StandInEnvironment);
    return RUN_ALL_TESTS();
}
