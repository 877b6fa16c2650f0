#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace halvex {

// A screen key ("nachrichten") and one of its tab keys ("terminaenderungen").
struct HelpTabTarget {
    QString screen;
    QString tab;
    friend bool operator==(const HelpTabTarget&, const HelpTabTarget&) = default;
};

// The one process-wide pending request to open one tab of one screen, consumed by tabbed pages.
// Setting a target equal to the pending one tells nobody. In QML the singleton HelpTabRequest.
class HelpTabRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString pendingScreen READ pendingScreen NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingTab READ pendingTab NOTIFY pendingChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)

public:
    static HelpTabRequest& instance();
    static HelpTabRequest* create(QQmlEngine*, QJSEngine*);

    std::optional<HelpTabTarget> pending() const { return m_pending; }
    HelpTabTarget request(const QString& screen, const QString& tab);
    // The index of the pending tab within tabs when the pending target names this screen.
    std::optional<int> indexFor(const std::optional<QString>& screen, const std::optional<QStringList>& tabs) const;
    Q_INVOKABLE void clear();

    Q_INVOKABLE void requestTab(const QString& screen, const QString& tab) { request(screen, tab); }
    // -1 for none.
    Q_INVOKABLE int indexForTabs(const QString& screen, const QStringList& tabs) const {
        return indexFor(screen, tabs).value_or(-1);
    }
    QString pendingScreen() const { return m_pending ? m_pending->screen : QString(); }
    QString pendingTab() const { return m_pending ? m_pending->tab : QString(); }
    bool hasPending() const { return m_pending.has_value(); }

Q_SIGNALS:
    void pendingChanged();

private:
    using QObject::QObject;
    void set(std::optional<HelpTabTarget> target);
    std::optional<HelpTabTarget> m_pending;
};

}  // namespace halvex
