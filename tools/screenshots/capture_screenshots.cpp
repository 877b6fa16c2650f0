/*
 * Lists the pictures of the capture tabs, the prescription scanner dialog and the AI scanner
 * screen, and prepares each without real devices. The setup functions return closures or are
 * closures' targets themselves; they run later on the finished page, set whether a camera counts
 * as present, choose a tab and swap in models with sample scanners or sample operations. Waiting
 * states are held by tasks that do not finish, so a running scan or analysis is still on screen
 * when the picture is taken. The camera flag is shared by the whole process, so each setup sets it
 * anew instead of relying on the picture before.
 */
#include "capture_screenshots.h"

#include "ui/office/screens/aiscanner/ai_scanner_view_model.h"
#include "ui/shared/views/capture/capture_devices.h"
#include "ui/shared/views/capture/capture_source_memory.h"
#include "ui/shared/views/capture/scanner_capture_model.h"
#include "ui/shared/views/dialog_host.h"

#include <QBuffer>
#include <QImage>
#include <QJSEngine>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>

#include <qcoro/qcorosignal.h>

namespace halvex::screenshots {

namespace {

// A photographed prescription form: the pink paper with its boxes and handwriting-like lines.
QByteArray samplePrescriptionPhoto() {
    // A dark ground of 1600 by 1100 with the sheet from (200, 120) to (1400, 980), so that a
    // margin shows on all sides as in a photo. The boxes and texts below use the same pixel
    // coordinates and have to move together with the sheet.
    QImage image(1600, 1100, QImage::Format_RGB32);
    image.fill(QColor(70, 62, 58));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 214, 222));
    p.drawRoundedRect(QRectF(200, 120, 1200, 860), 18, 18);
    p.setPen(QPen(QColor(196, 64, 96), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(240, 170, 620, 240));
    p.drawRect(QRectF(900, 170, 460, 240));
    p.drawRect(QRectF(240, 450, 1120, 300));
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QPointF(250, 160), u"Heilmittelverordnung 13"_qs);
    p.setPen(QColor(40, 50, 90));
    f.setBold(false);
    f.setPixelSize(34);
    p.setFont(f);
    const char* lines[] = {"AOK Baden-Württemberg", "Keller, Anna", "Lindenweg 4a, 79098 Freiburg", "geb. 05.04.1985"};
    // Baselines lie 50 pixels apart, at 215, 265, 315 and 365, inside the first box, which ends at
    // 410. A fifth line at 415 would fall below its border.
    for (int i = 0; i < 4; ++i) p.drawText(QPointF(260, 215 + i * 50), QString::fromUtf8(lines[i]));
    p.drawText(QPointF(260, 500), u"Krankengymnastik  6 ×  2× wöchentlich"_qs);
    p.drawText(QPointF(260, 560), u"Diagnose: M54.5 Kreuzschmerz"_qs);
    p.drawText(QPointF(920, 215), u"03.03.2026"_qs);
    // Painting ends before the image is encoded, so the painter no longer holds it when it is
    // read.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return out;
}

template <typename T>
QCoro::Task<T> never() {
    // The awaited signal comes only when this object is destroyed. Being static, it lives until
    // the process ends, so the task stays suspended for the whole run. The co_return below merely
    // gives the coroutine its result type.
    static QObject forever;
    co_await qCoro(&forever, &QObject::destroyed);
    co_return T{};
}

// The tabs of the sample page with the opener's operations: with a card read and the tab shown.
std::function<void(QQuickItem*)> tabsSetup(bool camera, QString source, bool cardBusy = false, bool filePick = false) {
    // The values are captured by copy, because the closure runs long after this function has
    // returned.
    return [camera, source, cardBusy, filePick](QQuickItem* root) {
        // Has to come before the new detection below, which would otherwise work with the flag
        // left by an earlier picture.
        CaptureDevices::setCameraPresent(camera);
        QQuickItem* tabs = findItem(root, u"sampleCaptureTabs"_qs);
        if (!tabs) return;
        QJSEngine* engine = qjsEngine(tabs);
        // Detection ran when the page was made: again with the camera as wanted.
        tabs->setProperty("detected", false);
        QMetaObject::invokeMethod(tabs, "detect");
        // Exactly one of the two actions is set: the file pick for the upload picture, the card
        // read in the other cases. An empty script function is enough, since the pictures need the
        // action to exist, not to do anything. Without a script engine neither is set.
        if (engine) {
            if (filePick)
                tabs->setProperty("filePickAction", QVariant::fromValue(engine->evaluate(u"(function() {})"_qs)));
            else
                tabs->setProperty("cardReadAction", QVariant::fromValue(engine->evaluate(u"(function() {})"_qs)));
        }
        QMetaObject::invokeMethod(tabs, "selectSource", Q_ARG(QVariant, source));
        settle(300);
        // Set only after the chosen tab has had time to appear, so the busy state lands on the
        // pane that is shown.
        if (cardBusy) tabs->setProperty("cardBusy", true);
        settle(400);
    };
}

// The page root is not used, because the dialog belongs to the shared host. `mirrored` has an
// effect only together with `analysing`, as it is set after a photo has been delivered.
std::function<void(QQuickItem*)> prescriptionScannerSetup(bool analysing, bool mirrored) {
    return [analysing, mirrored](QQuickItem*) {
        CaptureDevices::setCameraPresent(false);
        DialogHost::shared().open(u"qrc:/qt/qml/Halvex/ui/shared/views/capture/PrescriptionScanner.qml"_qs, {});
        settle(400);
        const auto views = DialogHost::shared().openViews();
        // The last of the open views is taken as the dialog opened just above; with none open the
        // setup ends here.
        QQuickItem* dialog = views.isEmpty() ? nullptr : views.last();
        if (!dialog) return;
        if (analysing) {
            QMetaObject::invokeMethod(dialog, "deliver", Q_ARG(QVariant, QVariant(samplePrescriptionPhoto())));
            dialog->setProperty("mirrored", mirrored);
        }
        settle(900);
    };
}

// One scanner whose scan runs until the pane cancels it.
class EndlessScanner : public ScannerService {
public:
    EndlessScanner() : ScannerService(nullptr) {}
    // The list arrives at once with one device, so the pane has something to scan with; only the
    // scan itself hangs.
    QCoro::Task<std::vector<ScannerDevice>> listDevices() override {
        co_return std::vector<ScannerDevice>{{u"usb:1"_qs, u"Flachbett"_qs}};
    }
    // Hands on the task from never() instead of being a coroutine itself. The device name is
    // ignored.
    QCoro::Task<std::optional<QByteArray>> scan(QString) override { return never<std::optional<QByteArray>>(); }
};

// The scanner pane while a scan runs, with its "Abbrechen".
void scanningSetup(QQuickItem* root) {
    // Builds the setup and runs it straight away, so the pane exists before it is searched for.
    tabsSetup(true, u"scanner"_qs)(root);
    QQuickItem* view = findItem(root, u"scannerCaptureView"_qs);
    if (!view) return;
    // Static because the scan is still pending when this function returns, and the model keeps
    // working with the scanner.
    static EndlessScanner scanner;
    auto* model = new ScannerCaptureModel(&scanner, view);
    // The pane gets the sample model before the scan starts; a scan on the model it had before
    // would not reach the sample scanner.
    view->setProperty("model", QVariant::fromValue<QObject*>(model));
    settle(100);
    model->scan();
    settle(300);
}

// Two scanners, the chosen one failing each scan as a host reports it.
class FailingScanner : public ScannerService {
public:
    FailingScanner() : ScannerService(nullptr) {}
    QCoro::Task<std::vector<ScannerDevice>> listDevices() override {
        co_return std::vector<ScannerDevice>{{u"usb:1"_qs, u"Canon LiDE 300"_qs}, {u"net:2"_qs, u"Brother ADS-1700W"_qs}};
    }
    QCoro::Task<std::optional<QByteArray>> scan(QString) override {
        // The co_return after the throw is never reached, but it makes this function a coroutine.
        // The exception is therefore stored in the task and surfaces where the task is awaited,
        // instead of leaving the call to scan() directly.
        throw ScannerException(u"Der Scanner antwortet nicht."_qs);
        co_return std::nullopt;
    }
};

std::function<void(QQuickItem*)> aiScannerSetup(bool camera, bool analysing, QString source = {}) {
    return [camera, analysing, source](QQuickItem* root) {
        CaptureDevices::setCameraPresent(camera);
        QQuickItem* screen = findItem(root, u"aiScannerScreen"_qs);
        if (!screen) return;
        // Starts from the registered operations and replaces just two of them. Mirroring
        // correction hands the image back unchanged, so a captured photo passes that step without
        // outside work, and the document scan then stays pending.
        AiScannerViewModel::Dependencies deps = AiScannerViewModel::registryDependencies();
        // The analysis never ends while the picture is taken.
        deps.correctMirroring = [](QByteArray image) -> QCoro::Task<QByteArray> { co_return image; };
        deps.scanDocument = [](QByteArray) { return never<std::optional<ScanDocumentResult>>(); };
        auto* model = new AiScannerViewModel(std::move(deps), screen);
        model->attach(screen);
        screen->setProperty("model", QVariant::fromValue<QObject*>(model));
        settle(300);
        if (analysing) model->capture(samplePrescriptionPhoto());
        // An empty source leaves the tab that the screen picked by itself.
        if (QQuickItem* tabs = source.isEmpty() ? nullptr : findItem(root, u"aiScannerTabs"_qs))
            QMetaObject::invokeMethod(tabs, "selectSource", Q_ARG(QVariant, source));
        settle(900);
    };
}

// The KI-Scanner's scanner pane after a failed scan: the message under "Scannen", "Erneut suchen"
// below it.
void aiScannerScanFailedSetup(QQuickItem* root) {
    // Runs without a camera and with the scanner tab chosen, so the pane looked up next is the one
    // on screen. Its model is then replaced by one whose scan fails.
    aiScannerSetup(false, false, u"scanner"_qs)(root);
    QQuickItem* view = findItem(root, u"scannerCaptureView"_qs);
    if (!view) return;
    static FailingScanner scanner;
    auto* model = new ScannerCaptureModel(&scanner, view);
    view->setProperty("model", QVariant::fromValue<QObject*>(model));
    settle(100);
    model->scan();
    settle(300);
}

// The page finds the camera when it is made.
std::function<void()> camera(bool present) {
    // Used as the last entry of the AI scanner views, because that setup does not repeat the
    // detection. The tab pages go without it: their setups reset `detected` and detect again.
    return [present] { CaptureDevices::setCameraPresent(present); };
}

}  // namespace

std::vector<ScreenshotView> captureScreenshotViews() {
    const QUrl tabs(u"qrc:/screenshots/pages/CaptureTabsPage.qml"_qs);
    const QUrl aiScanner(u"qrc:/screenshots/pages/AiScannerScreenPage.qml"_qs);
    // The prescription scanner views use the tabs page merely as the ground under their dialog.
    return {
        {u"capture_tabs_camera"_qs, tabs, tabsSetup(true, u"camera"_qs)},
        {u"capture_tabs_scanner"_qs, tabs, tabsSetup(true, u"scanner"_qs)},
        {u"capture_tabs_scanner_only"_qs, tabs, [](QQuickItem* root) {
             // Unlike tabsSetup, this sets no action and selects no source, so the picture shows
             // the tabs as detection leaves them without a camera.
             CaptureDevices::setCameraPresent(false);
             if (QQuickItem* t = findItem(root, u"sampleCaptureTabs"_qs)) {
                 t->setProperty("detected", false);
                 QMetaObject::invokeMethod(t, "detect");
             }
             settle(700);
         }},
        {u"capture_tabs_scanner_scanning"_qs, tabs, scanningSetup},
        {u"capture_tabs_card"_qs, tabs, tabsSetup(true, u"card"_qs)},
        {u"capture_tabs_card_busy"_qs, tabs, tabsSetup(true, u"card"_qs, true)},
        {u"capture_tabs_upload"_qs, tabs, tabsSetup(true, u"upload"_qs, false, true)},
        {u"prescription_scanner_capture"_qs, tabs, prescriptionScannerSetup(false, false)},
        {u"prescription_scanner_analysing"_qs, tabs, prescriptionScannerSetup(true, false)},
        {u"prescription_scanner_mirrored"_qs, tabs, prescriptionScannerSetup(true, true)},
        {u"ai_scanner_capture"_qs, aiScanner, aiScannerSetup(true, false), camera(true)},
        {u"ai_scanner_capture_no_camera"_qs, aiScanner, aiScannerSetup(false, false), camera(false)},
        {u"ai_scanner_upload_no_camera"_qs, aiScanner, aiScannerSetup(false, false, u"upload"_qs), camera(false)},
        {u"ai_scanner_analysing"_qs, aiScanner, aiScannerSetup(true, true), camera(true)},
        {u"ai_scanner_scan_failed"_qs, aiScanner, aiScannerScanFailedSetup, camera(false)},
    };
}

}  // namespace halvex::screenshots
