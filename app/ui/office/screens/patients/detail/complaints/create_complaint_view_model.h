#pragma once

#include "data/entities/db/complaint.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace halvex {

class ComplaintService;

// The complaint being entered (without its description, which lives in the text controller).
struct CreateComplaintState {
    Q_GADGET
public:
    ComplaintEntry entry;
    bool isSaving = false;
    friend bool operator==(const CreateComplaintState& a, const CreateComplaintState& b) {
        return a.isSaving == b.isSaving && a.entry.bodyPoints == b.entry.bodyPoints &&
               a.entry.complaintDuration == b.entry.complaintDuration && a.entry.painLevel == b.entry.painLevel &&
               a.entry.painCharacter == b.entry.painCharacter && a.entry.operated == b.entry.operated;
    }
};

// The form of one new complaint of one patient with its drawing on the body figure; saving stores it
// and closes the page.
class CreateComplaintViewModel : public StateViewModel<CreateComplaintState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its patient by the create-complaint page.")
public:
    struct Dependencies {
        ComplaintService* complaints = nullptr;
        std::function<QCoro::Task<qint64>()> officeId;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    CreateComplaintViewModel(qint64 patientId, Dependencies deps, QObject* parent = nullptr);
    ~CreateComplaintViewModel() override;

    qint64 patientId() const { return m_patientId; }
    TextController description;

    void updateOperated(bool operated);
    void togglePainCharacter(const QString& character);
    void updatePainLevel(double level);
    void updateDuration(std::optional<QString> duration);
    void clearBodyPoints();
    void addBodyPoint(std::optional<QPointF> point);
    QCoro::Task<void> save();
    void dispose() override;

Q_SIGNALS:
    // Saved: the page closes itself.
    void closeRequested();

private:
    void setEntry(ComplaintEntry entry);

    qint64 m_patientId;
    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The QML side of the create page: the view model from the route's patient id, the entry as plain
// values and the editor's operations.
class CreateComplaintPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap entry READ entry NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QObject* description READ descriptionObject NOTIFY openedChanged)
    Q_PROPERTY(QString breadcrumbId READ breadcrumbId NOTIFY openedChanged)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY openedChanged)
public:
    explicit CreateComplaintPage(QObject* parent = nullptr);
    ~CreateComplaintPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<CreateComplaintViewModel> vm);
    CreateComplaintViewModel* viewModel() const { return m_vm.get(); }

    QVariantMap entry() const { return m_entry; }
    bool saving() const { return m_vm && m_vm->state().isSaving; }
    QObject* descriptionObject() const { return m_vm ? &m_vm->description : nullptr; }
    QString breadcrumbId() const;
    QString heroTag() const;

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();
    // A point {x, y} of the drawing, or null for a break.
    Q_INVOKABLE void addPoint(const QVariant& point);
    Q_INVOKABLE void clearPoints();
    // Empty for none.
    Q_INVOKABLE void setDuration(const QString& duration);
    Q_INVOKABLE void setPainLevel(double level);
    Q_INVOKABLE void togglePainCharacter(const QString& character);
    Q_INVOKABLE void setOperated(bool operated);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();
    void openedChanged();
    void closeRequested();

private:
    void refresh();

    std::unique_ptr<CreateComplaintViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_entry;
};

}  // namespace halvex
