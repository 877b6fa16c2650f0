#include "ui/shared/layout/page_backdrop.h"

#include "ui/shared/theme/inherited_attached.h"

#include <QSet>
#include <QtQml/qqml.h>

namespace halvex {

namespace {

// The readers below a frame re-read their source when it sets one: frames (and cards, for what lies
// inside them) set theirs once when they are made, and a reading is a short walk up the parent chain.
// GUI thread only.
QSet<PageBackdrop*>& allBackdrops() {
    static QSet<PageBackdrop*> backdrops;
    return backdrops;
}

void notifyBelow(QObject* setter) {
    auto* top = qobject_cast<QQuickItem*>(setter);
    // A copy: what a reader does on the signal may make or end others.
    const QSet<PageBackdrop*> readers = allBackdrops();
    for (PageBackdrop* b : readers) {
        if (!allBackdrops().contains(b)) continue;
        for (QQuickItem* p = parentItemOf(b->parent()); p; p = p->parentItem())
            if (p == top) {
                Q_EMIT b->sourceChanged();
                break;
            }
    }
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
    const PageBackdrop* above = nearestSettingAbove<PageBackdrop>(parent(), [](const PageBackdrop& b) { return b.m_explicit; });
    return above ? above->m_source : nullptr;
}

void PageBackdrop::setSource(QQuickItem* source) {
    if (m_explicit && m_source == source) return;
    m_explicit = true;
    m_source = source;
    notifyBelow(parent());
}

void PageBackdrop::resetSource() {
    if (!m_explicit) return;
    m_explicit = false;
    m_source = nullptr;
    notifyBelow(parent());
}

}  // namespace halvex
