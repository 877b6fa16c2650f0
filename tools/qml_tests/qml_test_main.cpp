#include "qml_test_types.h"
#include "ui/shared/theme/app_fonts.h"

#include <QtQuickTest/quicktest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>

// Registers the bundled fonts and the test types before the QML tests run.
class QmlTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { halvex::loadAppFonts(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        halvex::qmltest::registerQmlTestTypes();
        // The window root's start-up state, as the program sets it.
        engine->rootContext()->setContextProperty(QStringLiteral("startup"), new halvex::qmltest::TestStartup(engine));
    }
    // Delegates a repeater released in the last frames wait for deletion as children of the application;
    // deleted with it, after its fonts are gone, their text bindings would end the run. Delete them now.
    void cleanupTestCase() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

QUICK_TEST_MAIN_WITH_SETUP(halvex_qml, QmlTestSetup)

#include "qml_test_main.moc"
