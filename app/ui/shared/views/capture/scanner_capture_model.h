#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

#include "data/services/scanner/scanner_service.h"

namespace halvex {

// The scanner pane's state: searches the host's scanners when created and by loadDevices(), selects the
// first one each time, and scans one page at a time with the selected scanner, which cancelScan() ends. A
// scanned page goes to captured(); answers that come after the pane went or the scan was cancelled are
// dropped.
class ScannerCaptureModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{id, name}, …] in the host's order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(QString selectedDeviceId READ selectedDeviceId WRITE select NOTIFY changed)
public:
    // The service of the running program (none without one: no scanners).
    explicit ScannerCaptureModel(QObject* parent = nullptr);
    ScannerCaptureModel(ScannerService* service, QObject* parent);

    bool loading() const { return m_loading; }
    bool scanning() const { return m_scanning; }
    const QString& errorText() const { return m_errorText; }
    QVariantList devices() const;
    const QString& selectedDeviceId() const { return m_selectedDeviceId; }

    Q_INVOKABLE void loadDevices();
    // Does nothing without a selected scanner or while a scan runs.
    Q_INVOKABLE void scan();
    // Ends the running scan (its late answer is dropped) and searches the scanners again.
    Q_INVOKABLE void cancelScan();
    void select(const QString& id);

Q_SIGNALS:
    void changed();
    void captured(const QByteArray& bytes);

private:
    ScannerService* m_service;
    bool m_loading = true;
    bool m_scanning = false;
    // Counts the scans begun; a scan's answer counts only while it is the last one and not cancelled.
    int m_scanNumber = 0;
    QString m_errorText;
    std::vector<ScannerDevice> m_devices;
    QString m_selectedDeviceId;
};

}  // namespace halvex
