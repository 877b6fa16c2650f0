/*
 * Keeps the toasts on screen as rows of a list model that QML draws from. show() appends a row
 * with its own single-shot timer, and the timer, a button or the view removes it again through
 * dismiss(). Callers know a toast by its handle, because row numbers shift when an earlier toast
 * goes; rowOf() translates between the two. Each change sits between the model's begin and end
 * calls and is followed by countChanged, which keeps attached views in step.
 */
#include "data/services/toast/toast_overlay.h"

#include <QQmlEngine>
#include <QTimer>

namespace halvex {

QString toastRoleName(ToastRole role) {
    switch (role) {
    case ToastRole::Info:
        return u"info"_qs;
    case ToastRole::Warning:
        return u"warning"_qs;
    case ToastRole::Error:
        return u"error"_qs;
    case ToastRole::Blocked:
        return u"blocked"_qs;
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new role is not handled.
    return u"info"_qs;
}

ToastOverlayModel::ToastOverlayModel(QObject* parent) : QAbstractListModel(parent) {}
// Defined here because the header only forward-declares QTimer, and destroying the entries'
// unique_ptr needs the complete type.
ToastOverlayModel::~ToastOverlayModel() = default;

ToastOverlayModel* ToastOverlayModel::instance() {
    // Only the pointer is static: the model is not destroyed at program exit, so its timers are
    // not torn down after the application object.
    static auto* model = new ToastOverlayModel(nullptr);
    return model;
}

ToastOverlayModel* ToastOverlayModel::create(QQmlEngine*, QJSEngine*) {
    auto* model = instance();
    // Otherwise the QML engine would own the object and delete it with itself, while instance()
    // keeps handing out the same pointer.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

int ToastOverlayModel::show(QObject*, ToastRequest request) {
    // Handles count up and are not reused: after toasts 1 and 2 have gone the next is 3, so an old
    // handle cannot close a newer toast.
    const int handle = m_nextHandle++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(request.autoCloseMs);
    connect(timer.get(), &QTimer::timeout, this, [this, handle] { dismiss(handle); });
    timer->start();
    // The new row's index is the old size: with two toasts shown it is row 2. beginInsertRows must
    // be told before the vector grows.
    const int row = int(m_toasts.size());
    beginInsertRows({}, row, row);
    m_toasts.push_back(Entry{handle, std::move(request), std::move(timer)});
    endInsertRows();
    Q_EMIT countChanged();
    return handle;
}

void ToastOverlayModel::dismiss(int handle) {
    const int row = rowOf(handle);
    // A second dismiss for the same handle is normal, for example when a button's callback has
    // closed the toast already. It ends here without a signal.
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    m_toasts.erase(m_toasts.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void ToastOverlayModel::triggerAction(int handle, int index) {
    const int row = rowOf(handle);
    if (row < 0) return;
    const auto& actions = m_toasts[size_t(row)].request.actions;
    if (index < 0 || index >= int(actions.size())) return;
    // The callback may dismiss this toast, which destroys the entry: run a copy.
    auto callback = actions[size_t(index)].onPressed;
    if (callback) callback();
}

void ToastOverlayModel::clear() {
    if (m_toasts.empty()) return;
    beginResetModel();
    m_toasts.clear();
    endResetModel();
    Q_EMIT countChanged();
}

// The pointer leads into m_toasts, so it holds only until the next show(), dismiss() or clear().
// It is null for an unknown handle.
const ToastRequest* ToastOverlayModel::request(int handle) const {
    const int row = rowOf(handle);
    return row < 0 ? nullptr : &m_toasts[size_t(row)].request;
}

std::vector<int> ToastOverlayModel::handles() const {
    std::vector<int> v;
    for (const auto& e : m_toasts) v.push_back(e.handle);
    return v;
}

int ToastOverlayModel::rowOf(int handle) const {
    for (size_t i = 0; i < m_toasts.size(); ++i)
        if (m_toasts[i].handle == handle) return int(i);
    return -1;
}

// A valid parent is a toast row, and rows of a flat list have no children.
int ToastOverlayModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_toasts.size()); }

QVariant ToastOverlayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_toasts.size())) return {};
    const Entry& e = m_toasts[size_t(index.row())];
    const ToastRequest& r = e.request;
    switch (role) {
        case HandleRole:
            return e.handle;
        case TitleRole:
            return r.title;
        case TitleMaxLinesRole:
            return r.titleMaxLines;
        case ToastRoleRole:
            return toastRoleName(r.role);
        case AccentColorRole:
            // An empty QVariant reaches QML as undefined, which tells the view that no accent
            // colour was given.
            return r.accentColor ? QVariant(*r.accentColor) : QVariant();
        case IconRole: {
            // An explicit icon wins over the type's icon. fromUcs4 is needed because a code point
            // above U+FFFF takes two UTF-16 units in a QString.
            const char32_t cp = r.explicitIcon.value_or(r.type.icon);
            return QString::fromUcs4(&cp, 1);
        }
        case RadiusRole:
            return r.borderRadius;
        case ActionLabelsRole: {
            // The labels keep the order of the actions, so a label's position is the index to pass
            // to triggerAction().
            QStringList labels;
            for (const auto& a : r.actions) labels << a.label;
            return labels;
        }
        case CloseButtonRole:
            return r.closeButtonAlways;
        case DurationRole:
            return r.autoCloseMs;
        default:
            return {};
    }
}

QHash<int, QByteArray> ToastOverlayModel::roleNames() const {
    return {{HandleRole, "handle"},
            {TitleRole, "title"},
            {TitleMaxLinesRole, "titleMaxLines"},
            {ToastRoleRole, "role"},
            {AccentColorRole, "accentColor"},
            {IconRole, "icon"},
            {RadiusRole, "radius"},
            {ActionLabelsRole, "actionLabels"},
            {CloseButtonRole, "closeButton"},
            {DurationRole, "duration"}};
}

}  // namespace halvex
