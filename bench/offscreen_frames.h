#pragma once

// What the frame-timing helper programs share: a QML page shown in an offscreen window, one timed frame,
// the timed rounds of an action until the page shows its outcome, and the median of the times.
#include <QCoreApplication>
#include <QString>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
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

// Frames (pending events for up to 5 ms, then a grab of the window) until `ready` holds or `timeoutMs`
// have passed.
inline void waitUntil(QQuickView& view, const std::function<bool()>& ready, int timeoutMs = 180000) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < timeoutMs && !ready()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        (void)view.grabWindow();
    }
}

// The milliseconds of rounds 0 to `rounds` of an action: each round runs `start`, then frames (pending
// events, then a grab) until `shown` holds, at most 2000, then `after` (false ends the measuring). Round 0
// also builds what later rounds reuse and is reported apart.
struct RoundTimes {
    double firstMs = -1;
    std::vector<double> laterMs;
};
inline std::optional<RoundTimes> timeRounds(QQuickView& view, int rounds, const char* neverShown,
                                            const std::function<void(int round)>& start,
                                            const std::function<bool(int round)>& shown,
                                            const std::function<bool(int round)>& after = {}) {
    RoundTimes times;
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer t;
        t.start();
        start(round);
        bool complete = false;
        for (int frame = 0; frame < 2000 && !complete; ++frame) {
            QCoreApplication::processEvents();
            if (view.grabWindow().isNull()) return std::nullopt;
            complete = shown(round);
        }
        if (!complete) {
            std::fprintf(stderr, "%s (round %d)\n", neverShown, round);
            return std::nullopt;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (round == 0)
            times.firstMs = ms;
        else
            times.laterMs.push_back(ms);
        if (after && !after(round)) return std::nullopt;
    }
    return times;
}

// A list search timed keystroke by keystroke: `shorter` and `longer` typed alternately (round 0, which also
// reads the searched texts of every row, the shorter), each until `showing(rows, query)` holds with the
// rows that query leaves. Prints keystroke_ms (the median after round 0), first_keystroke_ms and
// rows_shown; false when a round failed.
inline bool timeKeystrokes(QQuickView& view, int rounds, const std::function<void(const QString&)>& type,
                           const std::function<bool(int rows, const QString& query)>& showing, QString shorter,
                           int shorterRows, QString longer, int longerRows) {
    const auto typing = [](int round) { return round % 2 == 1; };
    const auto times = timeRounds(
        view, rounds, "the table never showed the filtered rows",
        [&](int round) { type(typing(round) ? longer : shorter); },
        [&](int round) { return typing(round) ? showing(longerRows, longer) : showing(shorterRows, shorter); });
    if (!times) return false;
    std::printf("keystroke_ms %.4f\n", median(times->laterMs));
    std::printf("first_keystroke_ms %.4f\n", times->firstMs);
    std::printf("rows_shown %d\n", typing(rounds) ? longerRows : shorterRows);
    return true;
}

}  // namespace halvex::bench
