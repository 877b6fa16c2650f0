#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace halvex {

class GkvStammdatenImportService;

// The state of the GKV master-data import screen: one busy flag for both imports, a result text per
// section and the error text of the last failure.
class GkvStammdatenImportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString insurersResult READ insurersResult NOTIFY changed)
    Q_PROPERTY(QString tariffsResult READ tariffsResult NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    explicit GkvStammdatenImportModel(QObject* parent = nullptr);
    void setService(GkvStammdatenImportService* service) { m_service = service; }

    bool busy() const { return m_busy; }
    QString insurersResult() const { return m_insurersResult; }
    QString tariffsResult() const { return m_tariffsResult; }
    QString errorText() const { return m_errorText; }

    // The screen counts as gone once this item is destroyed.
    Q_INVOKABLE void attach(QObject* view) { m_view = view, m_attached = true; }
    Q_INVOKABLE void importInsurers(const QString& text) { (void)run(false, text); }
    Q_INVOKABLE void importTariffs(const QString& text) { (void)run(true, text); }

    QCoro::Task<void> run(bool tariffs, QString text);

Q_SIGNALS:
    void changed();

private:
    bool gone() const { return m_attached && !m_view; }

    GkvStammdatenImportService* m_service = nullptr;
    QPointer<QObject> m_view;
    bool m_attached = false;
    bool m_busy = false;
    QString m_insurersResult;
    QString m_tariffsResult;
    QString m_errorText;
};

}  // namespace halvex
