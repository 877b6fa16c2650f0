#pragma once

#include "core/owner_guard.h"
#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace halvex {

// What a dialog closed with: none when it was dismissed (barrier, Escape, cancel without result,
// its host went away) or when it could not be shown.
using DialogResult = std::optional<QVariant>;

// A C++ function that a dialog view calls as a JavaScript function (its arguments as variants).
using DialogCallback = std::function<QVariant(const QVariantList& args)>;
using DialogCallbacks = QHash<QString, DialogCallback>;

struct DialogOptions {
    // A tap on the barrier or Escape closes the dialog without a result.
    bool barrierDismissible = true;
};

// One open dialog. `finished` is emitted exactly once: when the dialog closes, or when the handle
// is destroyed with its host before that (then without a result). Coroutines waiting on it
// (DialogHost::result) resume from the event loop after that, with the result.
class DialogHandle : public QObject {
    Q_OBJECT
public:
    struct State {
        bool finished = false;
        DialogResult result;
        std::vector<std::coroutine_handle<>> waiters;
    };

    explicit DialogHandle(QObject* parent = nullptr) : QObject(parent) {}
    ~DialogHandle() override;

    bool isFinished() const { return m_state->finished; }
    void finish(const DialogResult& result);
    std::shared_ptr<State> state() const { return m_state; }

Q_SIGNALS:
    void finished(const QVariant& result, bool hasResult);

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Where modal dialogs open: above the host item, which the root view sets once it exists
// (`DialogLayer {}` in the root view sets itself). Code without a view context (services, view
// models) opens dialogs through DialogHost::shared(); QML through the singleton DialogHost. The
// process-wide one outlives the coroutines that open dialogs through it.
class HALVEX_OUTLIVES_ITS_COROUTINES DialogHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem* host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
public:
    // No default constructor: QML takes the process-wide instance through create().
    explicit DialogHost(QObject* parent);
    ~DialogHost() override;

    static DialogHost& shared();
    static DialogHost* create(QQmlEngine*, QJSEngine*);

    QQuickItem* host() const { return m_host.data(); }
    void setHost(QQuickItem* host);
    int openCount() const;
    // The dialog views open now, the newest last.
    QList<QQuickItem*> openViews() const;

    struct Opened {
        QPointer<QQuickItem> view;
        QPointer<DialogHandle> handle;
    };
    // Shows a view as a modal dialog: `view` is a QML file of the application's module (a name
    // such as "DialogAlert" for the shared dialog views, or a full URL). The properties are set
    // before the view completes; functions among them are QJSValue callables (see jsFunction).
    // Callbacks become function properties that live as long as the dialog. Without a host, or
    // when the view fails to load, nothing opens and the handle is null.
    Opened open(const QString& view, const QVariantMap& properties, DialogOptions options = {},
                const DialogCallbacks& callbacks = {});
    // Completes when the dialog of the handle closes, with its result.
    static QCoro::Task<DialogResult> result(QPointer<DialogHandle> handle);
    // open() and result() in one.
    QCoro::Task<DialogResult> show(const QString& view, QVariantMap properties, DialogOptions options = {},
                                   DialogCallbacks callbacks = {});

    // A JavaScript function of the host's engine that calls fn with its (up to three) arguments;
    // it lives as long as owner. Undefined without a host.
    QJSValue jsFunction(QObject* owner, DialogCallback fn) const;

    // QML: DialogHost.show("DialogAlert", {title: …}).then(result => …); the result is undefined
    // when the dialog closed without one.
    Q_INVOKABLE QmlAnswer* showDialog(const QString& view, const QJSValue& properties,
                                      bool barrierDismissible = true);
    // Closes the dialog that contains item (the nearest above it) with a result. False when the
    // item lies in no dialog (an embedded view).
    Q_INVOKABLE bool closeDialogOf(QQuickItem* item, const QVariant& result = {}, bool hasResult = false);
    // Closes the newest dialog without a result; false when none is open.
    Q_INVOKABLE bool dismissTop();
    // Closes every dialog without a result.
    Q_INVOKABLE void dismissAll();
    // Whether a dialog lies over the item (the item is not inside the newest dialog or a popup).
    bool covers(const QQuickItem* item) const;
    // Escape with a dialog open: the newest one closes without a result unless it must be answered.
    // True when a dialog was open (the key is used up either way).
    Q_INVOKABLE bool escapeTop();

Q_SIGNALS:
    void hostChanged();
    void openCountChanged();

protected:
    // Tab and Shift+Tab walk the fields and buttons of the newest dialog only, round from its last to
    // its first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QQuickItem> scrim;
        QPointer<QQuickItem> view;
        QPointer<DialogHandle> handle;
    };
    void close(int index, const DialogResult& result);
    void prune();
    QQuickItem* topScrim() const;
    void watchWindow(QQuickWindow* window);
    // The focus went to an item outside the newest dialog (a view behind it took it): back inside.
    void keepFocusInside();

    QPointer<QQuickItem> m_host;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_hostWindow;
    QMetaObject::Connection m_focusWatch;
    QList<Entry> m_entries;
};

}  // namespace halvex
