#pragma once

#include "core/stream.h"
#include "data/entities/db/room.h"
#include "data/entities/office_permissions.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;

// The practice's live rooms by name (lower case, by code unit) and whether the acting person may
// change them.
struct RoomsState {
    Q_GADGET
    Q_PROPERTY(bool canEdit MEMBER canEdit)
public:
    std::vector<Room> rooms;
    bool canEdit = false;

    QString toString() const;
    friend bool operator==(const RoomsState&, const RoomsState&) = default;
};

// The rooms tab: add (trimmed, no second room of the same name in any case), rename and soft delete,
// each told by a toast. Without the practice-settings right it only lists.
class RoomsViewModel : public StateViewModel<RoomsState> {
    Q_OBJECT
    QML_ELEMENT
    // {id, name, deleteMessage} per room, in the state's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
public:
    struct Dependencies {
        Stream<std::vector<Room>> rooms;
        Stream<OfficePermissions> permissions;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<std::optional<Room>>(Room)> add;
        // The renamed room and the room as the list showed it.
        std::function<QCoro::Task<UpdateResult>(Room, Room)> update;
        std::function<QCoro::Task<bool>(qint64)> remove;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    static Dependencies entityDependencies(UniversalEntityService& entities, OfficeService& office);

    explicit RoomsViewModel(QObject* parent = nullptr);
    RoomsViewModel(Dependencies deps, QObject* parent = nullptr);

    QVariantList rows() const;
    bool adding() const { return m_adding; }

    // The room dialog's check before it saves: "" when the name may be saved, else the field's message
    // (a blank name; for a new room, one that another room has in any case).
    Q_INVOKABLE QString nameError(const QVariant& id, const QString& name) const;
    // The room dialog's save: a new room without id, else the room with that id renamed.
    Q_INVOKABLE void saveName(const QVariant& id, const QString& name);
    Q_INVOKABLE void remove(qint64 id) { (void)deleteRoom(id); }

    QCoro::Task<void> addRoom(QString name);
    QCoro::Task<void> renameRoom(Room room, QString name);
    QCoro::Task<void> deleteRoom(qint64 id);

private:
    Dependencies m_deps;
    bool m_adding = false;
};

}  // namespace halvex
