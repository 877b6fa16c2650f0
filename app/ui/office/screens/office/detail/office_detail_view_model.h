#pragma once

#include "core/stream.h"
#include "data/entities/office_permissions.h"
#include "data/services/address_lookup/address_service.h"
#include "ui/office/screens/office/detail/office_detail_form.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class OfficePictures;
class OfficeSettingsWriter;
enum class OfficePicture;

// The edit screen's state: the record being edited (the one the screen was opened with), the street
// completions and the localities of a postal code that the user chooses between.
struct OfficeDetailState {
    Q_GADGET
    Q_PROPERTY(bool hasOffice READ hasOffice)
    Q_PROPERTY(QString officeId READ officeIdText)
    Q_PROPERTY(QStringList streetNames READ streetNames)
    Q_PROPERTY(QStringList localityNames READ localityNames)
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool privateOnly READ privateOnly)
    Q_PROPERTY(QString brandColor READ brandColor)
    Q_PROPERTY(QString imageUrl READ imageUrl)
    Q_PROPERTY(QString invoiceLogoUrl READ invoiceLogoUrl)
    Q_PROPERTY(QVariantMap bank READ bank)
    Q_PROPERTY(QVariantMap emailDomain READ emailDomain)
public:
    std::optional<Office> office;
    std::vector<Street> streetSuggestions;
    std::vector<Locality> localitySuggestions;
    bool isSaving = false;

    bool hasOffice() const { return office.has_value(); }
    // The record's id, or "edit" without one (the breadcrumb's id).
    QString officeIdText() const;
    QStringList streetNames() const;
    QStringList localityNames() const;
    // The IK field is left out for practices that bill privately only.
    bool privateOnly() const;
    QString brandColor() const { return office ? office->brandColor.value_or(QString()) : QString(); }
    QString imageUrl() const { return office ? office->imageUrl.value_or(QString()) : QString(); }
    QString invoiceLogoUrl() const { return office ? office->invoiceLogoUrl.value_or(QString()) : QString(); }
    // The bank tile's pill, as on the practice screen (without buttons here).
    QVariantMap bank() const;
    // The sender-domain tile's pill and domain, as on the practice screen (without buttons here).
    QVariantMap emailDomain() const;

    friend bool operator==(const OfficeDetailState& a, const OfficeDetailState& b);
};

// "Praxis bearbeiten": the practice's master data with address completion, checked and written in one
// update. Only a person with the practice-settings right edits; the screen then follows nothing but its
// own fields until it is left.
class OfficeDetailViewModel : public StateViewModel<OfficeDetailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OfficeDetailForm* form READ form CONSTANT)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY formChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)
public:
    struct Dependencies {
        // Writes the practice row's columns in one request and mirrors the returned row; throws on failure.
        std::function<QCoro::Task<void>(qint64 officeId, Json fields)> writeFields;
        std::function<std::optional<QString>(const std::optional<QString>&)> federalStateOf;
        AddressService* address = nullptr;
        // The acting person's rights; editing needs the practice-settings right.
        Stream<OfficePermissions> permissions;
        // None: the picture tiles upload nothing (and say so).
        std::shared_ptr<OfficePictures> pictures;
        // The local practice record, read once after an upload; none: not read.
        std::optional<Stream<std::optional<Office>>> office;
        // The unsaved-changes dialog: true on "Verwerfen".
        std::function<QCoro::Task<std::optional<bool>>()> discardDialog;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    static Dependencies writerDependencies(std::shared_ptr<OfficeSettingsWriter> writer);

    // Over the registry's services; the record comes with openRoute.
    explicit OfficeDetailViewModel(QObject* parent = nullptr);
    OfficeDetailViewModel(std::optional<Office> office, std::optional<QString> focusField, Dependencies deps,
                          QObject* parent = nullptr);

    // Takes the record and focus field of the router's page with this entry id, once.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // For views and pictures that bring their own record ({} as a JSON row of the practice).
    Q_INVOKABLE void openWithOffice(const QVariantMap& row, const QString& focusField);

    OfficeDetailForm* form() { return &m_form; }
    // The field that takes the focus when the screen opens: "invoiceVatId" when asked for, else "name".
    Q_INVOKABLE QString initialFocusField() const {
        return m_focusField == u"invoiceVatId"_qs ? u"invoiceVatId"_qs : u"name"_qs;
    }
    bool hasUnsavedChanges() const;
    bool canEdit() const { return m_rights.can(OfficePermission::officeSettings); }

    Q_INVOKABLE void selectLocality(int index);
    void selectLocality(const Locality& locality);
    // The first street of the suggestions with that name; nothing without one.
    Q_INVOKABLE void selectStreetName(const QString& name);
    void selectStreet(const Street& street);

    // A picture picked and stored; the record is then read again from the cache (the text fields stay).
    Q_INVOKABLE void pickPicture(bool invoiceLogo);
    QCoro::Task<void> pickAndUpload(OfficePicture picture);

    // True when the update was stored. One save at a time: a second while one runs gives false.
    QCoro::Task<bool> saveOffice();
    // The page's actions: saving closes the page once stored; cancelling and Esc ask first when
    // something was changed. handleEscape answers whether it took the key.
    Q_INVOKABLE void handleSave();
    Q_INVOKABLE void handleCancel();
    Q_INVOKABLE bool handleEscape();

Q_SIGNALS:
    void formChanged();
    void canEditChanged();
    // The field to focus ("name", "invoiceVatId", "street", "houseNumber") after the next frame.
    void focusRequested(const QString& field);
    void closeRequested();

private:
    OfficeDetailViewModel(Dependencies deps, QObject* parent);
    void start(std::optional<Office> office, std::optional<QString> focusField);
    void listenForAddressSuggestions();
    void onLocalities(const QList<Locality>& list);
    QCoro::Task<void> saveAndClose();
    QCoro::Task<void> askAndClose();

    Dependencies m_deps;
    OfficeDetailForm m_form;
    // The texts the form was filled with (or last saved): a save writes the fields that differ.
    std::optional<OfficeDetailTexts> m_loadedTexts;
    OfficePermissions m_rights;
    bool m_started = false;
    // The postal code was changed on this screen: only then does a locality change the city.
    bool m_zipTyped = false;
    bool m_settingLocality = false;
    std::optional<QString> m_focusField;
};

}  // namespace halvex
