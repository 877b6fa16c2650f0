#include "leistungen_screenshots.h"

#include "leistungen_samples.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

std::function<void(QQuickItem*)> setUp(QString kind, int tab, bool portrait) {
    return [kind, tab, portrait](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"leistungenScreen"_qs);
        if (!screen) return;
        screen->setProperty("portrait", portrait);
        screen->setProperty("model", QVariant::fromValue(samples::sampleLeistungenViewModel(kind, screen)));
        settle(300);
        if (auto* tabs = root->findChild<QQuickItem*>(u"leistungenTabs"_qs)) {
            auto* selection = tabs->property("tabSelection").value<QObject*>();
            if (selection) QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, tab));
        }
        settle(700);
    };
}

}  // namespace

std::vector<ScreenshotView> leistungenScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/LeistungenScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    const char* tabs[] = {"behandlungen", "sporttherapie", "heilpraktiker"};
    for (int i = 0; i < 3; ++i) {
        const QString name = u"leistungen_"_qs + QString::fromUtf8(tabs[i]);
        out.push_back({name, page, setUp(u"all"_qs, i, false)});
        out.push_back({name + u"_portrait"_qs, page, setUp(u"all"_qs, i, true)});
    }
    out.push_back({u"leistungen_sport_only"_qs, page, setUp(u"sport"_qs, 0, false)});
    out.push_back({u"leistungen_empty"_qs, page, setUp(u"empty"_qs, 0, false)});
    out.push_back({u"leistungen_empty_portrait"_qs, page, setUp(u"empty"_qs, 0, true)});
    return out;
}

}  // namespace halvex::screenshots
