#include "qml_test_types.h"

#include <QtQml/qqml.h>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace halvex::qmltest {

void TestClock::setNow(const QDateTime& now) {
    *m_nowMs = now.toMSecsSinceEpoch();
    auto ms = m_nowMs;
    Clock::setSource([ms] { return Timestamp::fromMillis(*ms, false); });
}

void TestClock::advanceMs(int ms) { *m_nowMs += ms; }

UrlCatcher::UrlCatcher(QObject* parent) : QObject(parent) {
    for (const auto* scheme : {"mailto", "tel", "https"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "catchUrl");
}

UrlCatcher::~UrlCatcher() {
    for (const auto* scheme : {"mailto", "tel", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

QString UrlCatcher::clipboardText() const { return QGuiApplication::clipboard()->text(); }

void UrlCatcher::catchUrl(const QUrl& url) {
    m_urls << url.toString();
    Q_EMIT urlsChanged();
}

void registerQmlTestTypes() {
    qmlRegisterType<UrlCatcher>("HalvexTest", 1, 0, "UrlCatcher");
    qmlRegisterType<SampleViewModel>("HalvexTest", 1, 0, "SampleViewModel");
    qmlRegisterType<TestClock>("HalvexTest", 1, 0, "TestClock");
}

}  // namespace halvex::qmltest
