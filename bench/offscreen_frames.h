#pragma once

// What the frame-timing helper programs share: a QML page shown in an offscreen window, one timed frame
// and the median of the frame times.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace halvex::bench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Creates the page from `qml` with its initial properties, fills the view with it at `size` and lets
// `frames` frames pass; null (with the errors printed) when the page does not load.
inline QQuickItem* showPage(QQuickView& view, const char* qml, const char* name, QSize size,
                            const QVariantMap& initialProperties, int frames = 20) {
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl(QString::fromLatin1(name)));
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(initialProperties));
    if (!root) {
        for (const auto& e : component.errors()) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return nullptr;
    }
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(size));
    view.show();
    for (int i = 0; i < frames; ++i) {
        QCoreApplication::processEvents();
        (void)view.grabWindow();
    }
    return root;
}

// The milliseconds of one frame: pending events, then a grab of the window; negative when the grab fails.
inline double timedFrame(QQuickView& view) {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    const QImage frame = view.grabWindow();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return frame.isNull() ? -1 : ms;
}

}  // namespace halvex::bench
