/*
 * Lists the patient page, scanner, merge dialog and media screenshots, each as a name, a QML page
 * and a setup function that gets the page's root item. A setup finds its screen by object name,
 * fills the screen's model with samples, drives it into one state and settles. Setups build on one
 * another: the scanner, merge and media tab ones run patientDetailSetup first, and
 * scannerPaneSetup prepares a host before running scannerSetup. They share process-wide state
 * (dialog host, service registry, video and mirror hooks), so hooks are set before the view that
 * uses them is filled or opened.
 */
#include "patient_detail_screenshots.h"

#include "patient_detail_samples.h"

#include "test_support/sample_video.h"
#include "ui/office/screens/patients/detail/patientdetail/images/video_source.h"
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_controller.h"
#include "ui/office/screens/patients/detail/patientdetail/views/merge_patient_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "app_main.h"
#include "data/di/service_registry.h"
#include "data/services/scanner/scanner_service.h"
#include "ui/shared/views/capture/scanner_capture_model.h"

#include <qcoro/qcorosignal.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QStandardPaths>

namespace halvex::screenshots {

namespace {

// The kind is captured by value because the returned function runs after this call has ended. A
// missing screen, or a model that is not a PatientDetailPage, makes the setup return without
// filling anything.
std::function<void(QQuickItem*)> patientDetailSetup(QString kind) {
    return [kind](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"patientDetailScreen"_qs);
        auto* page = screen ? qobject_cast<PatientDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::fillPatientDetailPage(*page, kind);
        page->firstFrameDrawn();
        settle(400);
    };
}

// The sample video's address plays a generated clip from a file.
void playSampleVideoFromFile() {
    // The fixed name in the temp directory means that each call overwrites the same clip. The file
    // is closed before its URL goes to VideoSource, so the buffered bytes are on disk when a
    // player opens it.
    const QString path = QDir::temp().filePath(u"halvex-sample-video.avi"_qs);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(test::sampleMjpegAvi(320, 240, 20, 10, QColor(60, 120, 160)));
    file.close();
    const QString local = QUrl::fromLocalFile(path).toString();
    // The first hook swaps the sample address for the local file and passes other addresses
    // through unchanged. The second answers true for both forms, so an address is recognised
    // before and after the swap. Both copy the local URL, since they outlive this function.
    VideoSource::setForTests(
        [local](QString url, bool) -> QCoro::Task<QString> { co_return url == samples::sampleVideoAddress() ? local : url; },
        [local](const QString& address) { return address == samples::sampleVideoAddress() || address == local; });
}

// The first visible item of that name below the root, through the item tree.
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    // A hidden item of the right name does not end the search: its children are still visited,
    // then its siblings.
    if (root->objectName() == name && root->isVisible()) return root;
    // childItems() follows the visual tree. Items made by a Repeater or a view may have no place
    // among the root's QObject children, where findChild looks.
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name)) return found;
    return nullptr;
}

std::function<void(QQuickItem*)> mediaSetup(bool list) {
    return [list](QQuickItem* root) {
        // The clip and its hooks have to be in place before the page is filled, as filling is what
        // gives the page its media.
        playSampleVideoFromFile();
        patientDetailSetup(u"media"_qs)(root);
        if (list) {
            if (auto* tab = itemNamed(root, u"patientImagesTab"_qs)) {
                tab->setProperty("showFilters", true);
                tab->setProperty("listView", true);
            }
        }
        // Comes on top of the 400 already settled in patientDetailSetup.
        settle(1500);
    };
}

// Works like patientDetailSetup on the separate viewer page. The video hooks are installed for a
// picture too, which keeps the order the same for both kinds.
std::function<void(QQuickItem*)> viewerSetup(QString kind) {
    return [kind](QQuickItem* root) {
        playSampleVideoFromFile();
        auto* screen = root->findChild<QQuickItem*>(u"patientImageViewerScreen"_qs);
        auto* page = screen ? qobject_cast<PatientImageViewerPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::fillPatientImageViewerPage(*page, kind);
        settle(1500);
    };
}

// A photographed identity card: a card on a desk, its text in reading direction.
QByteArray sampleIdPhoto() {
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(QColor(96, 84, 72));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 226, 236));
    // The card spans x 250 to 1350 and y 180 to 860, so desk stays visible on all four sides of
    // the 1600 x 1000 picture.
    p.drawRoundedRect(QRectF(250, 180, 1100, 680), 40, 40);
    p.setBrush(QColor(150, 168, 186));
    p.drawRoundedRect(QRectF(310, 300, 300, 380), 16, 16);
    p.setPen(QColor(30, 40, 60));
    QFont f = p.font();
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QPointF(310, 260), u"PERSONALAUSWEIS"_qs);
    f.setPixelSize(40);
    f.setBold(false);
    p.setFont(f);
    const char* lines[] = {"Name: WAGNER", "Vorname: LENA", "Geburtstag: 14.03.1988", "Wohnort: München"};
    // Baselines fall at y 360, 440, 520 and 600; x 660 leaves 50 pixels beside the portrait box,
    // which ends at 610. The bound 4 has to match the number of lines, and fromUtf8 is needed for
    // the umlaut in the last one.
    for (int i = 0; i < 4; ++i) p.drawText(QPointF(660, 360 + i * 80), QString::fromUtf8(lines[i]));
    // Painting is finished before the image is encoded below.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return out;
}

// Takes the last open view as the top one. The result is null when no dialog is open, so callers
// check it.
QQuickItem* topDialog() {
    const auto views = DialogHost::shared().openViews();
    return views.isEmpty() ? nullptr : views.last();
}

// The scanner over the edited patient: the capture tabs on `tab`, or analysing the sample photo.
std::function<void(QQuickItem*)> scannerSetup(QString tab, bool analysing, bool mirrored) {
    return [tab, analysing, mirrored](QQuickItem* root) {
        // Replaces the mirror check with one that hands the photo back unchanged. It is set before
        // the scanner opens, so a capture cannot reach the real check.
        PatientScannerController::setMirrorCheck([](QByteArray bytes) -> QCoro::Task<QByteArray> { co_return bytes; });
        patientDetailSetup(u"edit"_qs)(root);
        auto* screen = root->findChild<QQuickItem*>(u"patientDetailScreen"_qs);
        auto* page = screen ? qobject_cast<PatientDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        page->openScanner();
        // The dialog needs time to open before topDialog() can find it.
        settle(300);
        QQuickItem* scanner = topDialog();
        if (!scanner) return;
        // An empty tab name leaves the dialog on the tab it opens with.
        if (!tab.isEmpty())
            if (QQuickItem* tabs = findItem(scanner, u"captureDialogTabs"_qs)) QMetaObject::invokeMethod(tabs, "selectSource", Q_ARG(QVariant, tab));
        if (analysing) {
            // Not handed on: the screenshot keeps the analysing view.
            scanner->setProperty("captureAction", QVariant());
            auto* controller = qobject_cast<PatientScannerController*>(scanner->property("controller").value<QObject*>());
            if (controller) {
                controller->capture(sampleIdPhoto());
                controller->setMirroredDisplay(mirrored);
            }
        }
        settle(900);
    };
}

// The host's scanners as the screenshots show them: two, or none; a listing or a scan held (it never
// answers), or a scan that fails.
struct ScreenshotScanners : QObject, HostMessenger {
    Q_OBJECT
public:
    QVariantList devices;
    bool holdListing = false;
    std::optional<QString> scanFailure;  // none: the scan is held
    // A listing is held by holdListing, any other call by a missing scanFailure. For the scanning
    // pane the listing returns the devices, then the scan waits on the signal. The last line may
    // dereference scanFailure because an empty one has been held above, which is why the signal
    // must stay unemitted.
    QCoro::Task<MethodAnswer> invokeMethod(QString, QString method, QVariant) override {
        const bool held = method == u"listDevices" ? holdListing : !scanFailure;
        if (held) co_await qCoro(this, &ScreenshotScanners::never);
        if (method == u"listDevices") co_return MethodAnswer::success(devices);
        co_return MethodAnswer::error(u"scan_failed"_qs, *scanFailure);
    }
Q_SIGNALS:
    // Nothing emits this signal; waiting on it is what keeps a call open. A signal declared in a
    // .cpp file also needs the .moc include at the end.
    void never();
};

// Each value becomes a set of host fields in scannerPaneSetup; scanning and failed also start a
// scan.
enum class ScannerPane { searching, scanners, none, scanning, failed };

std::function<void(QQuickItem*)> scannerPaneSetup(ScannerPane pane) {
    return [pane](QQuickItem* root) {
        // Static because the registered service keeps using this host after the setup has
        // returned. The service is registered once and the host reused, so its fields are reset
        // below; otherwise a failure text from one screenshot would carry over into the next.
        static ScreenshotScanners host;
        ServiceRegistry& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<ScannerService>()) registry.registerSingleton(std::make_unique<ScannerService>(&host));
        host.devices.clear();
        host.holdListing = pane == ScannerPane::searching;
        host.scanFailure.reset();
        if (pane == ScannerPane::failed) host.scanFailure = u"Scanner konnte nicht geoeffnet werden."_qs;
        if (pane != ScannerPane::none)
            host.devices = {QVariantMap{{u"id"_qs, u"genesys:libusb:001:004"_qs}, {u"name"_qs, u"Canon LiDE 300"_qs}},
                            QVariantMap{{u"id"_qs, u"escl:http://127.0.0.1:8080"_qs}, {u"name"_qs, u"Brother ADS-1700W"_qs}}};
        // The host is complete by now, since opening the scanner tab can already ask it for
        // devices.
        scannerSetup(u"scanner"_qs, false, false)(root);
        if (pane != ScannerPane::scanning && pane != ScannerPane::failed) return;
        QQuickItem* dialog = topDialog();
        QQuickItem* view = dialog ? findItem(dialog, u"scannerCaptureView"_qs) : nullptr;
        // Starts the scan after scannerSetup has settled, when the device listing has had time to
        // arrive. It then hangs or fails depending on scanFailure.
        if (auto* model = view ? qobject_cast<ScannerCaptureModel*>(view->property("model").value<QObject*>()) : nullptr) model->scan();
        settle(600);
    };
}

Patient mergeSample(qint64 id, const QString& first, const QString& last) {
    Patient p;
    p.id = id, p.firstName = first, p.lastName = last;
    return p;
}

std::function<void(QQuickItem*)> mergeSetup(bool withCandidates) {
    return [withCandidates](QQuickItem* root) {
        patientDetailSetup(u"read"_qs)(root);
        const Patient shown = mergeSample(1, u"Lena"_qs, u"Wagner"_qs);
        std::vector<Patient> candidates;
        if (withCandidates) {
            // The candidates differ in how well they match Lena Wagner, born 14.03.1988: the first
            // has the same name and date, the second another surname and a date one day later, the
            // third the same name in lower case with a trailing space and no date.
            Patient a = mergeSample(2, u"Lena"_qs, u"Wagner"_qs);
            a.birthDate = Timestamp::localMidnight(QDate(1988, 3, 14));
            a.phoneNumber = u"0171 2345678"_qs, a.city = u"München"_qs, a.email = u"lena.w@example.de"_qs;
            Patient b = mergeSample(3, u"Lena"_qs, u"Berg"_qs);
            b.birthDate = Timestamp::localMidnight(QDate(1988, 3, 15));
            b.city = u"Augsburg"_qs;
            candidates = {a, b, mergeSample(4, u"lena "_qs, u"wagner"_qs)};
        }
        Patient withBirth = shown;
        withBirth.birthDate = Timestamp::localMidnight(QDate(1988, 3, 14));
        DialogHost::shared().open(
            u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/patientdetail/views/MergePatientDialog.qml"_qs,
            mergeDialogProperties(candidates, withBirth));
        settle(500);
    };
}

}  // namespace

std::vector<ScreenshotView> patientDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/PatientDetailScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    // Each word is both the suffix of the screenshot name and the kind passed to the sample
    // filler, so "edit" gives patient_detail_edit. A new word has to be known to the filler as
    // well.
    for (const char* kind : {"read", "edit", "new", "incomplete", "highlight", "private", "single", "anamnesis", "rezepte", "berichte", "nachrichten", "proposals"})
        out.push_back({u"patient_detail_"_qs + QString::fromUtf8(kind), page, patientDetailSetup(QString::fromUtf8(kind))});
    out.push_back({u"patient_scanner_capture"_qs, page, scannerSetup(QString(), false, false)});
    out.push_back({u"patient_scanner_card"_qs, page, scannerSetup(u"card"_qs, false, false)});
    out.push_back({u"patient_scanner_searching"_qs, page, scannerPaneSetup(ScannerPane::searching)});
    out.push_back({u"patient_scanner_scanners"_qs, page, scannerPaneSetup(ScannerPane::scanners)});
    out.push_back({u"patient_scanner_no_scanner"_qs, page, scannerPaneSetup(ScannerPane::none)});
    out.push_back({u"patient_scanner_scanning"_qs, page, scannerPaneSetup(ScannerPane::scanning)});
    out.push_back({u"patient_scanner_scan_failed"_qs, page, scannerPaneSetup(ScannerPane::failed)});
    out.push_back({u"patient_scanner_analysing"_qs, page, scannerSetup(QString(), true, false)});
    out.push_back({u"patient_scanner_mirrored"_qs, page, scannerSetup(QString(), true, true)});
    out.push_back({u"patient_merge_dialog"_qs, page, mergeSetup(true)});
    out.push_back({u"patient_merge_dialog_empty"_qs, page, mergeSetup(false)});
    out.push_back({u"patient_media_tiles"_qs, page, mediaSetup(false)});
    out.push_back({u"patient_media_list"_qs, page, mediaSetup(true)});
    // The viewer has its own QML page because viewerSetup looks for a different screen object than
    // the setups above.
    const QUrl viewer(u"qrc:/screenshots/pages/PatientImageViewerScreenPage.qml"_qs);
    out.push_back({u"patient_media_viewer_picture"_qs, viewer, viewerSetup(u"picture"_qs)});
    out.push_back({u"patient_media_viewer_video"_qs, viewer, viewerSetup(u"video"_qs)});
    return out;
}

}  // namespace halvex::screenshots

#include "patient_detail_screenshots.moc"
