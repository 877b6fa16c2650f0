/*
 * Opens the two selection dialogs and turns their answers into the caller's own objects. A dialog
 * answers only with keys or ids, which are matched against the list the caller passed in, so the
 * result keeps that list's order whatever the order of the ticks.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"

#include "ui/office/screens/leistungen/serviceblock/service_block_catalog_model.h"
#include "ui/shared/views/dialog_host.h"

#include <QJSValue>
#include <QSet>

namespace halvex {

namespace {

const QString kViews = u"qrc:/qt/qml/Halvex/ui/office/screens/leistungen/serviceblock/"_qs;

// A dialog's answer as a list, whether it came as a list or as a script value.
QVariantList listOf(QVariant answer) {
    // A value that cannot be read as a list ends up as an empty one, which the callers take as
    // nothing ticked.
    if (answer.metaType() == QMetaType::fromType<QJSValue>()) answer = answer.value<QJSValue>().toVariant();
    return answer.toList();
}

}  // namespace

QCoro::Task<std::optional<std::vector<HeilpraktikerCatalogEntry>>> chooseCatalogEntries(
    std::vector<HeilpraktikerCatalogEntry> catalog, QStringList presentKeys) {
    // The model lives with the dialog's view; the keys it answers with are looked up in a copy.
    auto* model = new ServiceBlockCatalogModel(catalog, presentKeys);
    const DialogHost::Opened opened = DialogHost::shared().open(
        kViews + u"ServiceBlockCatalogDialog.qml"_qs, {{u"catalog"_qs, QVariant::fromValue<QObject*>(model)}});
    if (!opened.view) {
        // Without a view nobody has taken over the model, so it is freed here.
        delete model;
        co_return std::nullopt;
    }
    // From here on the view owns the model and destroys it, so the code after the wait must not
    // use it.
    model->setParent(opened.view);
    const DialogResult result = co_await DialogHost::result(opened.handle);
    if (!result || !result->isValid()) co_return std::nullopt;
    QSet<QString> wanted;
    for (const QVariant& key : listOf(*result)) wanted.insert(key.toString());
    std::vector<HeilpraktikerCatalogEntry> chosen;
    // Keys without a match in the catalogue drop out here.
    for (const HeilpraktikerCatalogEntry& e : catalog)
        if (wanted.contains(e.key())) chosen.push_back(e);
    co_return chosen;
}

QCoro::Task<std::optional<std::vector<HeilpraktikerServiceBlock>>> chooseServiceBlocks(
    std::vector<HeilpraktikerServiceBlock> blocks) {
    QVariantList rows;
    // A block without an id is still listed, but with an invalid id, and the check at the end
    // keeps it out of the answer.
    for (const HeilpraktikerServiceBlock& b : blocks)
        rows << QVariantMap{{u"id"_qs, b.id ? QVariant(*b.id) : QVariant()}, {u"name"_qs, b.name}};
    const DialogResult result =
        co_await DialogHost::shared().show(kViews + u"ServiceBlockPickerDialog.qml"_qs, {{u"blocks"_qs, rows}});
    if (!result || !result->isValid()) co_return std::nullopt;
    QSet<qint64> wanted;
    for (const QVariant& id : listOf(*result)) wanted.insert(id.toLongLong());
    std::vector<HeilpraktikerServiceBlock> chosen;
    for (const HeilpraktikerServiceBlock& b : blocks)
        if (b.id && wanted.contains(*b.id)) chosen.push_back(b);
    co_return chosen;
}

}  // namespace halvex
