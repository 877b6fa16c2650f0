#include "ui/shared/layout/page_backdrop.h"

#include <QSet>
#include <QtQml/qqml.h>

namespace halvex {

namespace {

// Every reader re-reads its source when any frame sets one: frames set theirs once when they are made,
// and a reading is a short walk up the parent chain. GUI thread only.
QSet<PageBackdrop*>& allBackdrops() {
    static QSet<PageBackdrop*> backdrops;
    return backdrops;
}

void notifyAll() {
    for (PageBackdrop* b : std::as_const(allBackdrops())) Q_EMIT b->sourceChanged();
}

QQuickItem* parentOf(QObject* object) {
    if (auto* item = qobject_cast<QQuickItem*>(object)) return item->parentItem();
    return qobject_cast<QQuickItem*>(object->parent());
}

}  // namespace

PageBackdrop::PageBackdrop(QObject* parent) : QObject(parent) {
    allBackdrops().insert(this);
    if (auto* item = qobject_cast<QQuickItem*>(parent))
        connect(item, &QQuickItem::parentChanged, this, &PageBackdrop::sourceChanged);
}

PageBackdrop::~PageBackdrop() { allBackdrops().remove(this); }

PageBackdrop* PageBackdrop::qmlAttachedProperties(QObject* object) { return new PageBackdrop(object); }

QQuickItem* PageBackdrop::source() const {
    if (m_explicit) return m_source;
    for (QQuickItem* p = parentOf(parent()); p; p = p->parentItem()) {
        auto* attached = qobject_cast<PageBackdrop*>(qmlAttachedPropertiesObject<PageBackdrop>(p, false));
        if (attached && attached->m_explicit) return attached->m_source;
    }
    return nullptr;
}

void PageBackdrop::setSource(QQuickItem* source) {
    if (m_explicit && m_source == source) return;
    m_explicit = true;
    m_source = source;
    notifyAll();
}

void PageBackdrop::resetSource() {
    if (!m_explicit) return;
    m_explicit = false;
    m_source = nullptr;
    notifyAll();
}

}  // namespace halvex
