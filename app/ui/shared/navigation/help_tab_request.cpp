/*
 * Keeps at most one pending tab target in a process-wide object that C++ and QML share. A new
 * request replaces the pending one, a page looks up the target's index among its own tabs, and
 * clear ends the request. The lookup itself leaves the target pending.
 */
#include "ui/shared/navigation/help_tab_request.h"

#include <QQmlEngine>

namespace halvex {

HelpTabRequest& HelpTabRequest::instance() {
    static HelpTabRequest* request = new HelpTabRequest();
    return *request;
}

HelpTabRequest* HelpTabRequest::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could delete the object that instance() keeps handing out.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void HelpTabRequest::set(std::optional<HelpTabTarget> target) {
    if (m_pending == target) return;
    m_pending = std::move(target);
    Q_EMIT pendingChanged();
}

HelpTabTarget HelpTabRequest::request(const QString& screen, const QString& tab) {
    HelpTabTarget target{screen, tab};
    set(target);
    return target;
}

void HelpTabRequest::clear() { set(std::nullopt); }

std::optional<int> HelpTabRequest::indexFor(const std::optional<QString>& screen,
                                            const std::optional<QStringList>& tabs) const {
    if (!m_pending || !screen || !tabs) return std::nullopt;
    if (m_pending->screen != *screen) return std::nullopt;
    const qsizetype i = tabs->indexOf(m_pending->tab);
    if (i < 0) return std::nullopt;
    return int(i);
}

}  // namespace halvex
