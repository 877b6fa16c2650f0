#include "ui/shared/views/dialog_host.h"

#include "core/debug_log.h"

#include <QCoreApplication>
#include <QJSValueIterator>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSet>

#include <qcoro/qcoroqml.h>

namespace halvex {

namespace {

const QString kViewsBase = u"qrc:/qt/qml/Halvex/ui/shared/views/"_qs;

QUrl viewUrl(const QString& view) {
    if (view.contains(u':')) return QUrl(view);
    return QUrl(kViewsBase + view + u".qml"_qs);
}

QString errorsOf(const QQmlComponent& component) {
    QStringList lines;
    for (const auto& e : component.errors()) lines << e.toString();
    return lines.join(u"; "_qs);
}

// A C++ function as a JavaScript function (its `call` method bound to it).
class JsCallback : public QObject {
    Q_OBJECT
public:
    JsCallback(DialogCallback fn, QObject* parent)
        : QObject(parent), m_fn(std::move(fn)) {}
    Q_INVOKABLE QVariant call() { return m_fn({}); }
    Q_INVOKABLE QVariant call(const QVariant& a) { return m_fn({a}); }
    Q_INVOKABLE QVariant call(const QVariant& a, const QVariant& b) { return m_fn({a, b}); }
    Q_INVOKABLE QVariant call(const QVariant& a, const QVariant& b, const QVariant& c) { return m_fn({a, b, c}); }

private:
    DialogCallback m_fn;
};

// Plain JavaScript values as variants; functions stay JavaScript values.
QVariantMap toProperties(const QJSValue& object) {
    QVariantMap out;
    if (!object.isObject()) return out;
    QJSValueIterator it(object);
    while (it.hasNext()) {
        it.next();
        const QJSValue v = it.value();
        if (v.isQObject()) {
            out.insert(it.name(), QVariant::fromValue(v.toQObject()));
        } else if (v.isCallable()) {
            out.insert(it.name(), QVariant::fromValue(v));
        } else {
            out.insert(it.name(), v.toVariant());
        }
    }
    return out;
}

bool holds(const QQuickItem* outer, const QQuickItem* inner) {
    for (const QQuickItem* p = inner; p; p = p->parentItem())
        if (p == outer) return true;
    return false;
}

// The toolkit's popups (menus, lists, its file dialog) lie in the window's overlay and keep the
// keyboard among themselves.
bool inPopup(const QQuickItem* item) {
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p->inherits("QQuickOverlay") || p->inherits("QQuickPopupItem")) return true;
    return false;
}

// The item the Tab walk reaches first from `from` inside `scope`, round the whole window; `from`
// itself when it is the only one there, none when the scope holds none.
QQuickItem* nextInside(QQuickItem* scope, QQuickItem* from, bool forward) {
    QSet<QQuickItem*> seen{from};
    for (QQuickItem* item = from->nextItemInFocusChain(forward); item; item = item->nextItemInFocusChain(forward)) {
        if (item != scope && holds(scope, item)) return item;
        if (seen.contains(item)) break;
        seen.insert(item);
    }
    return nullptr;
}

}  // namespace

DialogHandle::~DialogHandle() {
    if (!m_state->finished) finish(std::nullopt);
}

void DialogHandle::finish(const DialogResult& result) {
    if (m_state->finished) return;
    m_state->finished = true;
    m_state->result = result;
    // Waiters resume after the view's own handler (which closed the dialog) has returned.
    auto waiters = std::exchange(m_state->waiters, {});
    for (auto waiter : waiters) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    Q_EMIT finished(result.value_or(QVariant()), result.has_value());
}

DialogHost::DialogHost(QObject* parent) : QObject(parent) { QCoro::Qml::registerTypes(); }

DialogHost::~DialogHost() = default;

DialogHost& DialogHost::shared() {
    static auto* host = new DialogHost(nullptr);
    return *host;
}

DialogHost* DialogHost::create(QQmlEngine*, QJSEngine*) {
    auto* host = &shared();
    QQmlEngine::setObjectOwnership(host, QQmlEngine::CppOwnership);
    return host;
}

void DialogHost::setHost(QQuickItem* host) {
    if (host == m_host) return;
    dismissAll();
    disconnect(m_hostWindow);
    m_host = host;
    if (m_host) m_hostWindow = connect(m_host, &QQuickItem::windowChanged, this, &DialogHost::watchWindow);
    watchWindow(m_host ? m_host->window() : nullptr);
    Q_EMIT hostChanged();
}

void DialogHost::watchWindow(QQuickWindow* window) {
    if (window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    disconnect(m_focusWatch);
    m_window = window;
    if (!m_window) return;
    m_window->installEventFilter(this);
    m_focusWatch = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &DialogHost::keepFocusInside);
}

QQuickItem* DialogHost::topScrim() const {
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->scrim && it->scrim->isVisible()) return it->scrim;
    return nullptr;
}

bool DialogHost::covers(const QQuickItem* item) const {
    QQuickItem* scrim = topScrim();
    return scrim && item && !holds(scrim, item) && !inPopup(item);
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QQuickItem* scrim = topScrim();
    if (!scrim) return false;
    QQuickItem* current = m_window->activeFocusItem();
    if (current && inPopup(current)) return false;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const bool inside = current && holds(scrim, current);
    if (inside && current != scrim) {
        // The walk of the item itself, unless it would leave the dialog.
        QQuickItem* next = current->nextItemInFocusChain(forward);
        if (next && next != scrim && holds(scrim, next)) return false;
    }
    if (QQuickItem* target = nextInside(scrim, inside ? current : scrim, forward))
        target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else if (!inside)
        scrim->forceActiveFocus();
    return true;
}

void DialogHost::keepFocusInside() {
    if (!covers(m_window ? m_window->activeFocusItem() : nullptr) || m_window->activeFocusItem() == m_window->contentItem())
        return;
    // After the change that moved it has run its course: a view behind the dialog that keeps asking
    // for the focus does not win it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QQuickItem* current = m_window ? m_window->activeFocusItem() : nullptr;
            if (covers(current) && current != m_window->contentItem()) topScrim()->forceActiveFocus();
        },
        Qt::QueuedConnection);
}

int DialogHost::openCount() const {
    int n = 0;
    for (const auto& e : m_entries) n += e.scrim ? 1 : 0;
    return n;
}

QList<QQuickItem*> DialogHost::openViews() const {
    QList<QQuickItem*> out;
    for (const auto& e : m_entries) {
        if (e.scrim && e.view) out << e.view.data();
    }
    return out;
}

void DialogHost::prune() {
    m_entries.removeIf([](const Entry& e) { return !e.scrim; });
}

DialogHost::Opened DialogHost::open(const QString& view, const QVariantMap& properties, DialogOptions options,
                                    const DialogCallbacks& callbacks) {
    prune();
    QQmlEngine* engine = m_host ? qmlEngine(m_host) : nullptr;
    if (!engine) {
        debugLog(u"⚠️ Dialog %1 nicht geöffnet: kein Dialog-Host"_qs.arg(view));
        return {};
    }
    QQmlContext* context = qmlContext(m_host) ? qmlContext(m_host) : engine->rootContext();

    QQmlComponent scrimComponent(engine, viewUrl(u"DialogScrim"_qs));
    auto* scrim = qobject_cast<QQuickItem*>(scrimComponent.beginCreate(context));
    if (!scrim) {
        debugLog(u"❌ Dialog-Rahmen nicht erstellt: %1"_qs.arg(errorsOf(scrimComponent)));
        return {};
    }
    QQmlEngine::setObjectOwnership(scrim, QQmlEngine::CppOwnership);
    scrim->setParent(m_host);
    scrim->setParentItem(m_host);
    scrim->setProperty("barrierDismissible", options.barrierDismissible);
    scrimComponent.completeCreate();
    auto* holder = scrim->property("contentHolder").value<QQuickItem*>();

    QQmlComponent component(engine, viewUrl(view));
    QObject* object = component.isReady() ? component.beginCreate(context) : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        debugLog(u"❌ Dialog %1 nicht erstellt: %2"_qs.arg(view, errorsOf(component)));
        delete object;
        delete scrim;
        return {};
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(scrim);
    item->setParentItem(holder ? holder : scrim);
    QVariantMap all = properties;
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        all.insert(it.key(), QVariant::fromValue(jsFunction(scrim, it.value())));
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
        QQmlProperty property(item, it.key(), context);
        if (!property.isValid() || !property.write(it.value())) {
            debugLog(u"⚠️ Dialog %1: Eigenschaft %2 nicht gesetzt"_qs.arg(view, it.key()));
        }
    }
    component.completeCreate();

    auto* handle = new DialogHandle(scrim);
    QPointer<QQuickItem> previousFocus = m_host->window() ? m_host->window()->activeFocusItem() : nullptr;
    m_entries.append({scrim, item, handle});
    connect(scrim, &QObject::destroyed, this, [this] {
        prune();
        Q_EMIT openCountChanged();
    });
    connect(handle, &DialogHandle::finished, this, [previousFocus] {
        if (previousFocus) previousFocus->forceActiveFocus();
    });
    scrim->forceActiveFocus();
    Q_EMIT openCountChanged();
    return {item, handle};
}

namespace {

struct DialogAwaiter {
    std::shared_ptr<DialogHandle::State> state;
    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    DialogResult await_resume() const { return state->result; }
};

}  // namespace

QCoro::Task<DialogResult> DialogHost::result(QPointer<DialogHandle> handle) {
    if (!handle) co_return std::nullopt;
    co_return co_await DialogAwaiter{handle->state()};
}

QCoro::Task<DialogResult> DialogHost::show(const QString& view, QVariantMap properties, DialogOptions options,
                                           DialogCallbacks callbacks) {
    const Opened opened = open(view, properties, options, callbacks);
    co_return co_await result(opened.handle);
}

QJSValue DialogHost::jsFunction(QObject* owner, DialogCallback fn) const {
    QJSEngine* engine = owner ? qjsEngine(owner) : nullptr;
    if (!engine && m_host) engine = qmlEngine(m_host);
    if (!engine) return QJSValue(QJSValue::UndefinedValue);
    auto* callback = new JsCallback(std::move(fn), owner);
    QQmlEngine::setObjectOwnership(callback, QQmlEngine::CppOwnership);
    // A plain JavaScript function closing over the object, so callers need no `this`.
    const QJSValue bind = engine->evaluate(u"(function (o) { return function (a, b, c) { return o.call(a, b, c) } })"_qs);
    return bind.call({engine->newQObject(callback)});
}

QmlAnswer* DialogHost::showDialog(const QString& view, const QJSValue& properties, bool barrierDismissible) {
    const Opened opened = open(view, toProperties(properties), {.barrierDismissible = barrierDismissible});
    return QmlAnswer::of([](QPointer<DialogHandle> handle) -> QCoro::Task<QVariant> {
        const DialogResult r = co_await result(handle);
        co_return r.value_or(QVariant());
    }(opened.handle));
}

bool DialogHost::closeDialogOf(QQuickItem* item, const QVariant& result, bool hasResult) {
    prune();
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        for (int k = int(m_entries.size()) - 1; k >= 0; --k) {
            if (m_entries[k].scrim == i) {
                close(k, hasResult ? DialogResult(result) : std::nullopt);
                return true;
            }
        }
    }
    return false;
}

bool DialogHost::dismissTop() {
    prune();
    if (m_entries.isEmpty()) return false;
    close(int(m_entries.size()) - 1, std::nullopt);
    return true;
}

void DialogHost::dismissAll() {
    while (dismissTop()) {
    }
}

bool DialogHost::escapeTop() {
    prune();
    if (m_entries.isEmpty()) return false;
    const Entry& top = m_entries.last();
    if (top.scrim && top.scrim->property("barrierDismissible").toBool()) close(int(m_entries.size()) - 1, std::nullopt);
    return true;
}

void DialogHost::close(int index, const DialogResult& result) {
    const Entry entry = m_entries.takeAt(index);
    if (entry.scrim) {
        entry.scrim->setVisible(false);
        entry.scrim->setEnabled(false);
        entry.scrim->deleteLater();
    }
    Q_EMIT openCountChanged();
    if (entry.handle) entry.handle->finish(result);
}

}  // namespace halvex

#include "dialog_host.moc"
