/*
 * Views of the patient's questionnaire pages and of the documents page with its signature. Each
 * setup finds the screen by its object name, creates a sample view model for a variant, sets it as
 * the screen's `model` and waits before it goes on. The documents setup then replays a patient's
 * steps in order: read, place, signature. View models are reached as plain QObjects, so their
 * methods are called by name.
 */
#include "questionnaire_screenshots.h"

#include "questionnaire_samples.h"

#include <algorithm>

#include <QQuickItem>
#include <QtMath>

namespace halvex::screenshots {

namespace {

// Searches the visual tree depth first, the item itself before its children, and returns the first
// match or null. Unlike findItem it accepts hidden items too.
QQuickItem* anyItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = anyItem(child, name)) return found;
    return nullptr;
}

// A handwritten-looking name: a few connected loops and a final flourish.
void drawSignature(QQuickItem* painter, bool scribble) {
    // Horizontal positions are fractions of the painter's width, vertical ones fixed pixels, so a
    // wide window stretches the name but keeps its height.
    const qreal w = painter->width();
    // Replays one pen stroke through the painter's own methods: the first point begins it, the
    // others extend it. Needs at least one point, since points[0] is read unchecked.
    auto stroke = [&](const std::vector<QPointF>& points) {
        QMetaObject::invokeMethod(painter, "beginStroke", Q_ARG(qreal, points[0].x()), Q_ARG(qreal, points[0].y()));
        for (std::size_t i = 1; i < points.size(); ++i)
            QMetaObject::invokeMethod(painter, "extendStroke", Q_ARG(qreal, points[i].x()), Q_ARG(qreal, points[i].y()));
        bool ended = false;
        QMetaObject::invokeMethod(painter, "endStroke", Q_RETURN_ARG(bool, ended));
    };
    if (scribble) {
        // Hardly more than a dot: at a width of 500 it runs from x 225 to 235 and two pixels down.
        stroke({{w * 0.45, 70}, {w * 0.47, 72}});
        return;
    }
    std::vector<QPointF> name;
    // 121 points, with t running from 0 to 1 inclusive. The divisor is a floating-point 120.0, as
    // an integer division would give 0 for all but the last point.
    for (int i = 0; i <= 120; ++i) {
        const qreal t = i / 120.0;
        const qreal x = w * (0.22 + 0.5 * t);
        // A sine wave of nearly three periods (18 / 2π ≈ 2.9) whose swing shrinks from 22 to 11
        // pixels while its middle line rises by 10. It starts at y 78 and ends near 76, since
        // sin(18) is about -0.75: 78 + 8.3 - 10.
        const qreal y = 78 - 22 * qSin(t * 18) * (1 - 0.5 * t) - 10 * t;
        name.push_back({x, y});
    }
    stroke(name);
    stroke({{w * 0.2, 96}, {w * 0.45, 92}, {w * 0.78, 84}});
}

// A `signature` of 0 leaves the field empty, 1 draws the name and 2 the short scribble. `place` is
// kept as a bare pointer until the setup runs, so it must be a string literal or live as long.
std::function<void(QQuickItem*)> documents(QString variant, bool read, const char* place = nullptr, int signature = 0) {
    return [=](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"patientDocumentsScreen"_qs);
        if (!screen) return;
        QObject* vm = samples::samplePatientDocumentsViewModel(variant, screen);
        screen->setProperty("model", QVariant::fromValue(vm));
        settle(600);
        if (read) QMetaObject::invokeMethod(vm, "setDocumentsRead", Q_ARG(bool, true));
        // The place goes to the view model and also into the text controller of the field, so that
        // what is shown matches what is stored.
        if (place) {
            QMetaObject::invokeMethod(vm, "setPlace", Q_ARG(QString, QString::fromUtf8(place)));
            if (auto* field = anyItem(screen, u"signaturePlace"_qs))
                if (auto* controller = field->property("effectiveController").value<QObject*>())
                    controller->setProperty("text", QString::fromUtf8(place));
        }
        settle(300);
        if (signature > 0) {
            auto* section = anyItem(screen, u"signatureSection"_qs);
            auto* painter = anyItem(screen, u"signaturePainter"_qs);
            if (section && painter) {
                drawSignature(painter, signature == 2);
                // Delivers the drawing by hand once all strokes have ended; before that the
                // capture would be incomplete.
                QMetaObject::invokeMethod(section, "_deliverCapture");
            }
            // On a low window the field is the end of the list.
            if (auto* list = anyItem(screen, u"documentsList"_qs)) {
                // The furthest scroll position: content of 1400 in a list of 600 gives 800.
                // Content shorter than the list gives a negative number, which the next line
                // raises to 0.
                const qreal end = list->property("contentHeight").toReal() - list->height();
                if (anyItem(list, u"signatureSection"_qs)) list->setProperty("contentY", std::max<qreal>(0, end));
            }
        }
        settle(600);
    };
}

// A questionnaire page given a sample view model; `then` runs once it is shown.
std::function<void(QQuickItem*)> questionnairePage(const char* screenName, QObject* (*sample)(const QString&, QObject*), QString variant,
                                      std::function<void(QQuickItem*, QObject*)> then = {}) {
    return [=](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(QString::fromLatin1(screenName));
        if (!screen) return;
        // The sample function is picked by the caller, so one setup serves the overview, master
        // data and anamnesis pages alike.
        QObject* vm = sample(variant, screen);
        screen->setProperty("model", QVariant::fromValue(vm));
        settle(600);
        if (then) {
            then(screen, vm);
            settle(400);
        }
    };
}

}  // namespace

std::vector<ScreenshotView> questionnaireScreenshotViews() {
    const QUrl overview(u"qrc:/screenshots/pages/PatientFormOverviewScreenPage.qml"_qs);
    const QUrl masterData(u"qrc:/screenshots/pages/PatientQuestionnaireScreenPage.qml"_qs);
    const QUrl anamnese(u"qrc:/screenshots/pages/PatientAnamneseScreenPage.qml"_qs);
    const QUrl complete(u"qrc:/screenshots/pages/PatientQuestionnaireCompleteScreenPage.qml"_qs);
    // Runs as the `then` step, after the page has settled, because the content height is only
    // useful once the content is laid out.
    const auto scrollToEnd = [](QQuickItem* screen, QObject*) {
        if (auto* flick = anyItem(screen, u"detailScroll"_qs))
            flick->setProperty("contentY", std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height()));
    };
    const QUrl page(u"qrc:/screenshots/pages/PatientDocumentsScreenPage.qml"_qs);
    return {
        {u"patient_documents"_qs, page, documents(u"three"_qs, false)},
        {u"patient_documents_signed"_qs, page, documents(u"three"_qs, true, "Freiburg im Breisgau", 1)},
        {u"patient_documents_rejected"_qs, page, documents(u"formal"_qs, true, "Freiburg", 2)},
        {u"patient_documents_checking"_qs, page, documents(u"slow"_qs, true, "Freiburg", 1)},
        {u"patient_documents_consent"_qs, page, documents(u"consent"_qs, false)},
        {u"patient_documents_all_signed"_qs, page, documents(u"signed"_qs, false)},
        {u"questionnaire_overview"_qs, overview, questionnairePage("patientFormOverviewScreen", samples::samplePatientFormOverviewViewModel, u"documents"_qs)},
        {u"questionnaire_overview_short"_qs, overview, questionnairePage("patientFormOverviewScreen", samples::samplePatientFormOverviewViewModel, u"short"_qs)},
        {u"questionnaire_overview_formal"_qs, overview, questionnairePage("patientFormOverviewScreen", samples::samplePatientFormOverviewViewModel, u"formal"_qs)},
        {u"questionnaire_master_data"_qs, masterData, questionnairePage("patientQuestionnaireScreen", samples::samplePatientQuestionnaireViewModel, u"filled"_qs)},
        {u"questionnaire_master_data_end"_qs, masterData,
         questionnairePage("patientQuestionnaireScreen", samples::samplePatientQuestionnaireViewModel, u"private"_qs, scrollToEnd)},
        {u"questionnaire_master_data_new"_qs, masterData, questionnairePage("patientQuestionnaireScreen", samples::samplePatientQuestionnaireViewModel, u"new"_qs)},
        {u"questionnaire_anamnese"_qs, anamnese, questionnairePage("patientAnamneseScreen", samples::samplePatientAnamneseViewModel, u"default"_qs)},
        {u"questionnaire_anamnese_answered"_qs, anamnese, questionnairePage("patientAnamneseScreen", samples::samplePatientAnamneseViewModel, u"answered"_qs)},
        {u"questionnaire_anamnese_answered_end"_qs, anamnese,
         questionnairePage("patientAnamneseScreen", samples::samplePatientAnamneseViewModel, u"answered"_qs, scrollToEnd)},
        {u"questionnaire_anamnese_form"_qs, anamnese, questionnairePage("patientAnamneseScreen", samples::samplePatientAnamneseViewModel, u"form"_qs,
                                                                        [](QQuickItem*, QObject* vm) {
                                                                            // Presses the main button through the view model and
                                                                            // waits 600 ms; questionnairePage adds its own 400
                                                                            // ms afterwards.
                                                                            QMetaObject::invokeMethod(vm, "pressMain");
                                                                            settle(600);
                                                                        })},
        {u"questionnaire_complete"_qs, complete, [](QQuickItem*) { settle(400); }},
    };
}

}  // namespace halvex::screenshots
