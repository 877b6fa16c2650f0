// Renders the registered views offscreen with their fixture data into PNG files, each at a
// narrow and a wide window size: <out>/<name>-800x600.png and <out>/<name>-1600x1000.png.
// --desktop renders them on the X display instead, with the platform's own scene graph (OpenGL and the
// threaded render loop, as on a desktop); --size WxH renders one size only; --shard I/N renders every
// N-th view from the I-th (counted from 0), so that N processes share the views; --settle MS waits that
// long after a view's setup before it is taken (700 ms; the test suite, which checks that every view
// renders, takes less).
// Usage: halvex_screenshots --out DIR [--list] [--desktop] [--size WxH] [--shard I/N] [--settle MS] [NAME …]

#include "screenshot_views.h"

#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/toast/toast_overlay.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/theme/app_fonts.h"
#include "ui/shared/views/capture/capture_devices.h"
#include "ui/shared/views/capture/capture_source_memory.h"
#include "ui/shared/views/dialog_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace halvex;
using namespace halvex::screenshots;

namespace {

bool render(const ScreenshotView& view, QSize size, const QString& outDir, int settleMs) {
    ToastOverlayModel::instance()->clear();
    // Nothing of the previous view's devices or choices carries over.
    CaptureDevices::setCameraPresent(false);
    CaptureSourceMemory().remember(QString());
    if (view.before) view.before();
    // Every view as on a device that has seen no one-time hint yet.
    QCoro::waitFor(OneTimeHints::memory().resetAll());
    while (OneTimeHints::instance().blockCount() > 0) OneTimeHints::instance().release();
    QQmlEngine engine;
    // Qt 6.4 does not search the resource root of QML modules by itself.
    engine.addImportPath(u"qrc:/qt/qml"_qs);
    QQuickView window(&engine, nullptr);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(size);
    window.setSource(view.page);
    if (window.status() != QQuickView::Ready) {
        for (const auto& e : window.errors()) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return false;
    }
    window.show();
    settle(100);
    if (view.setup) view.setup(window.rootObject());
    // Lets transitions end and pictures load.
    settle(settleMs);
    const QImage image = window.grabWindow();
    const QString file = u"%1/%2-%3x%4.png"_qs.arg(outDir, view.name).arg(size.width()).arg(size.height());
    if (image.isNull() || !image.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    // Dialogs still open close while their page's engine lives, so that what waits for their answer runs
    // in a living engine.
    DialogHost::shared().dismissAll();
    settle(50);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool desktop = false;
    for (int i = 1; i < argc; ++i) desktop = desktop || qstrcmp(argv[i], "--desktop") == 0;
    if (desktop) {
        if (!qEnvironmentVariableIsSet("DISPLAY")) {
            std::fprintf(stderr, "--desktop needs an X display (DISPLAY)\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString outDir = u"screenshots"_qs;
    QStringList names;
    QList<QSize> sizes{QSize(800, 600), QSize(1600, 1000)};
    int shard = 0, shards = 1;
    int settleMs = 700;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--out" && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (args[i] == u"--desktop") {
        } else if (args[i] == u"--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(u'x');
            const QSize size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
            if (size.isEmpty()) {
                std::fprintf(stderr, "--size takes WIDTHxHEIGHT\n");
                return 1;
            }
            sizes = {size};
        } else if (args[i] == u"--shard" && i + 1 < args.size()) {
            const QStringList in = args[++i].split(u'/');
            shard = in.size() == 2 ? in[0].toInt() : -1;
            shards = in.size() == 2 ? in[1].toInt() : 0;
            if (shards < 1 || shard < 0 || shard >= shards) {
                std::fprintf(stderr, "--shard takes INDEX/COUNT\n");
                return 1;
            }
        } else if (args[i] == u"--settle" && i + 1 < args.size()) {
            bool ok = false;
            settleMs = args[++i].toInt(&ok);
            if (!ok || settleMs < 0) {
                std::fprintf(stderr, "--settle takes milliseconds\n");
                return 1;
            }
        } else if (args[i] == u"--list") {
            for (const auto& v : screenshotViews()) std::printf("%s\n", qPrintable(v.name));
            return 0;
        } else {
            names << args[i];
        }
    }
    if (!appFontsLoaded()) std::fprintf(stderr, "warning: not every bundled font loaded\n");
    QDir().mkpath(outDir);
    int failures = 0;
    int rendered = 0;
    // The names asked for; those left in `names` afterwards are unknown.
    const QStringList wanted = names;
    int index = -1;
    for (const auto& view : screenshotViews()) {
        const bool ours = ++index % shards == shard;
        if (!wanted.isEmpty() && !wanted.contains(view.name)) continue;
        names.removeAll(view.name);
        if (!ours) continue;
        for (QSize size : sizes) {
            if (!render(view, size, outDir, settleMs)) ++failures;
            ++rendered;
        }
    }
    for (const auto& unknown : names) {
        std::fprintf(stderr, "unknown view: %s\n", qPrintable(unknown));
        ++failures;
    }
    return failures == 0 && rendered > 0 ? 0 : 1;
}
