#pragma once

#include "data/services/unsubscribe_import/unsubscribe_import_service.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class ToastService;

// A file the user picked: its name, and its content when it could be read.
struct PickedImportFile {
    QString fileName;
    std::optional<QByteArray> bytes;
};

// The section "Abbestellungen übernehmen": pick a CSV or Excel file, find (or choose) the column with
// the addresses, confirm, and switch the newsletter off for the practice's patients with those
// addresses; the result lines stay until the next file or "Abbrechen".
class UnsubscribeImportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasTable READ hasTable NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(bool detecting READ detecting NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    // Every column: its header, or "Spalte n" (from 1) for an empty one.
    Q_PROPERTY(QStringList columnLabels READ columnLabels NOTIFY changed)
    Q_PROPERTY(int column READ columnIndex NOTIFY changed)
    Q_PROPERTY(int addressCount READ addressCount NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString resultFirstLine READ resultFirstLine NOTIFY changed)
    Q_PROPERTY(QString resultSecondLine READ resultSecondLine NOTIFY changed)
public:
    struct Dependencies {
        std::shared_ptr<UnsubscribeImportService> service;
        std::function<QCoro::Task<std::optional<PickedImportFile>>()> pickFile;
        // The standard alert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit UnsubscribeImportModel(QObject* parent = nullptr);
    UnsubscribeImportModel(Dependencies deps, QObject* parent = nullptr);
    ~UnsubscribeImportModel() override;

    Q_INVOKABLE void attach(QObject* context) { m_context = context; }

    bool hasTable() const { return m_table.has_value(); }
    QString fileName() const { return m_table ? m_table->name : QString(); }
    bool detecting() const { return m_detecting; }
    bool submitting() const { return m_submitting; }
    QStringList columnLabels() const;
    int columnIndex() const { return m_column.value_or(-1); }
    QStringList addresses() const;
    int addressCount() const { return int(addresses().size()); }
    QString countLine() const;
    QString errorText() const { return m_error; }
    QString resultFirstLine() const;
    QString resultSecondLine() const;
    std::optional<UnsubscribeImportResult> lastResult() const { return m_result; }
    // The confirmation's text for the chosen column.
    QString confirmationText() const;

    Q_INVOKABLE void chooseColumn(int index);
    Q_INVOKABLE void cancel();
    // A file's content with its name (the dialog's part done).
    QCoro::Task<void> readFile(QString fileName, std::optional<QByteArray> bytes);
    QCoro::Task<void> pickFile();
    QCoro::Task<bool> submit();
    Q_INVOKABLE QmlAnswer* choose() { return QmlAnswer::of(pickFile()); }
    Q_INVOKABLE QmlAnswer* unsubscribe() { return QmlAnswer::of(submit()); }

Q_SIGNALS:
    void changed();

private:
    ToastService* toast() const;

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPointer<QObject> m_context;
    std::optional<PatientImportTable> m_table;
    std::optional<int> m_column;
    bool m_detecting = false;
    bool m_submitting = false;
    std::optional<UnsubscribeImportResult> m_result;
    QString m_error;
};

}  // namespace halvex
