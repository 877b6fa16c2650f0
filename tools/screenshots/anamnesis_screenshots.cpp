/*
 * Builds the list of anamnesis views, each a name, a page and a setup function that receives the
 * page's root item. The setups find their targets by object name, fill them with sample data or
 * drive them through their invokable methods, and call settle between steps that depend on each
 * other. A failed lookup raises no error: the setup skips what depends on it, and the view shows
 * the page without that content. The import views also replace the import controller's default
 * dependencies for as long as they run.
 */
#include "anamnesis_screenshots.h"

#include "anamnesis_samples.h"
#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"
#include "ui/office/screens/office/anamnesis/anamnesis_form_import_controller.h"
#include "ui/shared/views/dialog_host.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>

#include <qcoro/qcorosignal.h>

namespace halvex::screenshots {

namespace {

// Goes through the screen's "model" property. The result is null when the screen is not found or
// its model is of another type, so callers test it before use.
AnamnesisFormEditorViewModel* editorOf(QQuickItem* root) {
    auto* screen = root->findChild<QQuickItem*>(u"anamnesisFormEditorScreen"_qs);
    return screen ? qobject_cast<AnamnesisFormEditorViewModel*>(screen->property("model").value<QObject*>()) : nullptr;
}

// `fieldsOnly` hides the complaints sample, so that the field cards show.
std::function<void(QQuickItem*)> editor(QString kind, bool fieldsOnly = false) {
    // The arguments are captured by value because the setup runs after editor() has returned.
    return [kind, fieldsOnly](QQuickItem* root) {
        if (auto* e = editorOf(root)) {
            samples::openSampleAnamnesisEditor(*e, kind);
            if (fieldsOnly) e->setShowComplaints(false);
        }
        settle(500);
    };
}

// A photographed paper form: a title and lines of questions with boxes.
QByteArray paperFormPhoto() {
    // Draws the page in memory and returns it as JPEG bytes, the form in which capture() receives
    // a picture, so no image file is needed.
    QImage image(1200, 1600, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&image);
    p.setPen(QColor(0x30, 0x30, 0x30));
    QFont title(u"Roboto"_qs, 40, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(80, 80, 1040, 80), Qt::AlignLeft, u"Anamnesebogen"_qs);
    QFont body(u"Roboto"_qs, 22);
    p.setFont(body);
    const QStringList questions = {u"Name, Vorname"_qs, u"Beruf"_qs, u"Treiben Sie Sport?   ☐ ja   ☐ nein"_qs,
                                   u"Vorerkrankungen"_qs, u"Medikamente"_qs, u"Wo haben Sie Schmerzen?"_qs,
                                   u"Seit wann?"_qs, u"Wurden Sie operiert?   ☐ ja   ☐ nein"_qs};
    // The eight questions start at y = 220 and lie 150 apart. The last one is at 220 + 7 * 150 =
    // 1270 with its line at 1360, inside the height of 1600. By the same sum a tenth question
    // would have its line at 1660, below the edge.
    int y = 220;
    for (const QString& q : questions) {
        p.drawText(QRect(80, y, 1040, 40), Qt::AlignLeft, q);
        p.drawLine(80, y + 90, 1120, y + 90);
        y += 150;
    }
    // Painting has to be finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The import dialog over the editor; "analysing" captures the photo and keeps it under analysis.
std::function<void(QQuickItem*)> importDialog(bool analysing) {
    // Opens the stored sample first, since the dialog receives that editor as a property. The two
    // variants differ in what happens once the dialog is up: one hands a photo to its controller,
    // the other switches to the "file" tab.
    return [analysing](QQuickItem* root) {
        auto* e = editorOf(root);
        if (!e) return;
        samples::openSampleAnamnesisEditor(*e, u"stored"_qs);
        AnamnesisFormImportController::Dependencies deps;
        // The analysis never ends while the picture is taken.
        deps.mirrorCheck = [](QByteArray) -> QCoro::Task<QByteArray> {
            // A static object lives until the program ends, so its destroyed signal does not come
            // while views are shown and the coroutine stays suspended at the next line.
            static QObject never;
            co_await qCoro(&never, &QObject::destroyed);
            co_return QByteArray();
        };
        // Set before the dialog opens and taken back at the end of this setup, because the
        // defaults are static and would otherwise reach dialogs opened by later views.
        AnamnesisFormImportController::setDefaultDependencies(deps);
        DialogHost::shared().open(
            u"qrc:/qt/qml/Halvex/ui/office/screens/office/anamnesis/AnamnesisFormImportDialog.qml"_qs,
            {{u"editor"_qs, QVariant::fromValue<QObject*>(e)}, {u"skipComplaintQuestions"_qs, true}});
        settle(400);
        if (analysing) {
            // The dialog is looked up from the window's content item, not from the page's root,
            // since it is opened through the shared DialogHost and not by the page.
            if (auto* dialog = root->window() ? root->window()->contentItem()->findChild<QQuickItem*>(u"anamnesisFormImportDialog"_qs)
                                              : nullptr)
                if (auto* c = qobject_cast<AnamnesisFormImportController*>(dialog->property("controller").value<QObject*>()))
                    c->capture(paperFormPhoto());
        } else if (QQuickItem* tabs = findItem(root->window()->contentItem(), u"anamnesisImportTabs"_qs)) {
            QMetaObject::invokeMethod(tabs, "select", Q_ARG(QVariant, u"file"_qs));
        }
        settle(800);
        // Runs after the last settle, so the capture above has started with the check that never
        // ends. The early return for a missing editor comes before the defaults are touched, so it
        // leaves nothing to undo.
        AnamnesisFormImportController::setDefaultDependencies(std::nullopt);
    };
}

}  // namespace

// The order of the entries is the order of the returned list. Editor views with `fieldsOnly` set
// hide the complaints sample; the "new" one keeps it.
std::vector<ScreenshotView> anamnesisScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/AnamnesisFormEditorScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    out.push_back({u"anamnesis_editor"_qs, page, editor(u"stored"_qs, true)});
    out.push_back({u"anamnesis_editor_new"_qs, page, editor(u"new"_qs)});
    out.push_back({u"anamnesis_editor_imported"_qs, page, editor(u"imported"_qs, true)});
    out.push_back({u"anamnesis_preview"_qs, page, [](QQuickItem* root) {
                       auto* e = editorOf(root);
                       if (!e) return;
                       samples::openSampleAnamnesisEditor(*e, u"stored"_qs);
                       e->setShowComplaints(false);
                       auto* screen = root->findChild<QQuickItem*>(u"anamnesisFormEditorScreen"_qs);
                       // No null test is needed here: editorOf() has already found this screen
                       // under the same name. The settle that follows gives the loader time to
                       // create its item, which is null until the preview is loaded.
                       screen->setProperty("showingPreview", true);
                       settle(400);
                       auto* loader = screen->findChild<QQuickItem*>(u"anamnesisPreviewLoader"_qs);
                       QObject* preview = loader ? loader->property("item").value<QObject*>() : nullptr;
                       if (preview) {
                           // The preview's method is called by name with QVariant arguments, as
                           // functions written in QML take them. The value's type differs by
                           // question: a bool, a list of texts or a single text.
                           const auto answer = [preview](const char* id, const QVariant& value) {
                               QMetaObject::invokeMethod(preview, "setAnswer", Q_ARG(QVariant, QString::fromLatin1(id)),
                                                         Q_ARG(QVariant, value));
                           };
                           answer("f1735480000000000_2", true);
                           answer("f1735480000000000_3", QVariantList{u"Bluthochdruck"_qs, u"Asthma"_qs});
                           answer("f1735480000000000_6", u"Gelegentlich"_qs);
                       }
                       settle(500);
                   }});
    out.push_back({u"anamnesis_complaints"_qs, QUrl(u"qrc:/screenshots/pages/AnamnesisComplaintsPage.qml"_qs),
                   [](QQuickItem* root) {
                       auto* card = root->findChild<QQuickItem*>(u"complaintsSample"_qs);
                       QObject* sample = card ? card->property("sample").value<QObject*>() : nullptr;
                       if (!sample) return;
                       // Index 0 addresses the same entry in each call on the sample below, so the
                       // points, the pain level, the character and the duration belong together.
                       const auto point = [sample](double x, double y) {
                           const QVariant at = QVariantMap{{u"x"_qs, x}, {u"y"_qs, y}};
                           QMetaObject::invokeMethod(sample, "addPoint", Q_ARG(int, 0), Q_ARG(QVariant, at));
                       };
                       // Nine points on a straight line, from (0.70, 0.40) at i = 0 to (0.796,
                       // 0.48) at i = 8.
                       for (int i = 0; i <= 8; ++i) point(0.70 + 0.012 * i, 0.40 + 0.01 * i);
                       QMetaObject::invokeMethod(sample, "addPoint", Q_ARG(int, 0), Q_ARG(QVariant, QVariant()));
                       // invokeMethod finds the method at run time by its name and the types given
                       // in Q_ARG. When either no longer fits, the call fails without stopping the
                       // setup, and the detail is just absent from the picture.
                       QMetaObject::invokeMethod(sample, "setPainLevel", Q_ARG(int, 0), Q_ARG(double, 7));
                       QMetaObject::invokeMethod(sample, "togglePainCharacter", Q_ARG(int, 0), Q_ARG(QString, u"ziehend"_qs));
                       QMetaObject::invokeMethod(sample, "setDuration", Q_ARG(int, 0), Q_ARG(QString, u"1–3 Monate"_qs));
                       settle(500);
                   }});
    out.push_back({u"anamnesis_import"_qs, page, importDialog(false)});
    out.push_back({u"anamnesis_import_analysing"_qs, page, importDialog(true)});
    return out;
}

}  // namespace halvex::screenshots
