#pragma once

#include "app_main.h"
#include "data/services/scanner/scanner_service.h"
#include "ui/shared/views/capture/scanner_capture_model.h"

#include <QObject>
#include <QVariantList>

#include <memory>

namespace halvex::qmltest {

// A host whose scanner channel answers as a test says: the listing from `devices` (held while
// holdListing until releaseListing()), each scan held until the test answers it or a cancelScan comes,
// which answers it with nothing, as the host does.
class TestScannerHost : public QObject, public HostMessenger {
    Q_OBJECT
    Q_PROPERTY(QVariantList devices MEMBER m_devices NOTIFY changed)
    Q_PROPERTY(bool holdListing MEMBER m_holdListing NOTIFY changed)
    Q_PROPERTY(int scans READ scans NOTIFY changed)
    Q_PROPERTY(int cancels READ cancels NOTIFY changed)
    // Scans not answered yet.
    Q_PROPERTY(int scansWaiting MEMBER m_scansWaiting NOTIFY changed)
    Q_PROPERTY(int listings READ listings NOTIFY changed)
    Q_PROPERTY(QString lastDeviceId READ lastDeviceId NOTIFY changed)
public:
    explicit TestScannerHost(QObject* parent = nullptr) : QObject(parent), m_service(std::make_unique<ScannerService>(this)) {}
    QCoro::Task<MethodAnswer> invokeMethod(QString channel, QString method, QVariant arguments) override;

    int scans() const { return m_scans; }
    int cancels() const { return m_cancels; }
    int listings() const { return m_listings; }
    const QString& lastDeviceId() const { return m_lastDeviceId; }

    // A pane's state over this host, owned by `owner` (the view: it goes with it).
    Q_INVOKABLE halvex::ScannerCaptureModel* newModel(QObject* owner);
    Q_INVOKABLE void releaseListing();
    // Answers the running scan with these bytes (a text: its UTF-8 bytes, so "" is an empty byte list;
    // null: nothing).
    Q_INVOKABLE void answerScan(const QVariant& bytes);
    Q_INVOKABLE void failScan(const QString& message);

Q_SIGNALS:
    void changed();
    void listingReleased();
    void scanAnswered();

private:
    QVariantList m_devices;
    bool m_holdListing = false;
    int m_scans = 0;
    int m_cancels = 0;
    int m_scansWaiting = 0;
    int m_listings = 0;
    QString m_lastDeviceId;
    MethodAnswer m_scanAnswer;
    std::unique_ptr<ScannerService> m_service;
};

}  // namespace halvex::qmltest
