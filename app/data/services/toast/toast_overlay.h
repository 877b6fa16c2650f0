#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;
class QTimer;

namespace halvex {

// What a toast tells. The overlay takes the toast's colours from it: the theme's primary colour behind
// information, its error colour behind the others, the text and the icons in onPrimary.
enum class ToastRole { Info, Warning, Error, Blocked };

// "info", "warning", "error", "blocked": the role as the overlay view reads it.
QString toastRoleName(ToastRole role);

// The type of a toast: a name and an icon of the icon font (drawn in the toast's foreground colour).
struct ToastType {
    QString name;
    char32_t icon = 0;
};

struct ToastAction {
    QString label;
    std::function<void()> onPressed;
};

// Everything a shown toast is made of.
struct ToastRequest {
    QString title;
    int titleMaxLines = 4;
    ToastType type;
    QString style = u"flat"_qs;
    ToastRole role = ToastRole::Info;
    // Behind the toast in place of its role's colour (an information toast in a therapist's colour).
    std::optional<QColor> accentColor;
    std::optional<char32_t> explicitIcon;
    qreal borderRadius = 12;
    Qt::Alignment alignment = Qt::AlignBottom | Qt::AlignHCenter;
    int autoCloseMs = 4000;
    bool closeButtonAlways = true;
    bool showProgressBar = false;
    // Buttons in bold onPrimary text; with two, the message stands above a wrapping row of them.
    std::vector<ToastAction> actions;
};

// What the toast service needs of the overlay that draws toasts.
class ToastOverlay {
public:
    virtual ~ToastOverlay() = default;
    // Shows a toast for a view context; returns its handle (> 0).
    virtual int show(QObject* context, ToastRequest request) = 0;
    // Removes a shown toast (with its removal animation); unknown handles are ignored.
    virtual void dismiss(int handle) = 0;
};

// The toasts on screen, as a list model for the one QML overlay (singleton ToastOverlayModel).
// Each toast closes itself after its display time; the newest is the last row.
class ToastOverlayModel : public QAbstractListModel, public ToastOverlay {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        HandleRole = Qt::UserRole + 1,
        TitleRole,
        TitleMaxLinesRole,
        ToastRoleRole,
        AccentColorRole,
        IconRole,
        RadiusRole,
        ActionLabelsRole,
        CloseButtonRole,
        DurationRole,
    };

    // No default constructor: QML takes the process-wide instance through create().
    explicit ToastOverlayModel(QObject* parent);
    ~ToastOverlayModel() override;

    // The process-wide overlay model.
    static ToastOverlayModel* instance();
    static ToastOverlayModel* create(QQmlEngine*, QJSEngine*);

    int show(QObject* context, ToastRequest request) override;
    Q_INVOKABLE void dismiss(int handle) override;
    // Runs the action button at index of a toast.
    Q_INVOKABLE void triggerAction(int handle, int index);
    Q_INVOKABLE void clear();

    int count() const { return int(m_toasts.size()); }
    const ToastRequest* request(int handle) const;
    std::vector<int> handles() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Entry {
        int handle;
        ToastRequest request;
        std::unique_ptr<QTimer> timer;
    };
    int rowOf(int handle) const;

    std::vector<Entry> m_toasts;
    int m_nextHandle = 1;
};

}  // namespace halvex
