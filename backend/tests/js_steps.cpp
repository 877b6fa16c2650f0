/*
 * Hands the steps to a node process in one go and reads the answers back once it ends. Problems
 * are recorded as test failures and answered with an array, so a caller gets no exception from
 * unreadable output.
 */
#include "js_steps.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace halvex::test {

Json runJsSteps(const QString& script, const QStringList& arguments, const Json& steps) {
    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    if (node.isEmpty()) {
        ADD_FAILURE() << "node not found";
        return Json::array();
    }
    QProcess p;
    p.start(node, QStringList{QStringLiteral(HALVEX_SOURCE_DIR) + u"/backend/tests/js/"_qs + script} + arguments);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "node did not start";
        return Json::array();
    }
    p.write(QByteArray::fromStdString(steps.dump()));
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const Json answers = Json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
    EXPECT_TRUE(answers.is_array() && answers.size() == steps.size()) << answers.dump();
    // An array of the wrong length is still returned, so callers check its size before indexing.
    return answers.is_array() ? answers : Json::array();
}

}  // namespace halvex::test
