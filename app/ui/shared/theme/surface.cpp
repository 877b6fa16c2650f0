#include "ui/shared/theme/surface.h"

#include "ui/shared/theme/inherited_attached.h"
#include "ui/shared/theme/material_theme.h"

#include <QQuickItem>
#include <QSet>
#include <QtQml/qqml.h>

namespace halvex {

namespace {

// Every Surface re-reads its colour when any surface's own colour changes: settings are rare (cards
// set theirs once), and a reading is a short walk up the parent chain. GUI thread only.
QSet<Surface*>& allSurfaces() {
    static QSet<Surface*> surfaces;
    return surfaces;
}

void notifyAll() {
    for (Surface* s : std::as_const(allSurfaces())) Q_EMIT s->contentColorChanged();
}

}  // namespace

Surface::Surface(QObject* parent) : QObject(parent) {
    allSurfaces().insert(this);
    if (auto* item = qobject_cast<QQuickItem*>(parent))
        connect(item, &QQuickItem::parentChanged, this, &Surface::contentColorChanged);
}

Surface::~Surface() { allSurfaces().remove(this); }

Surface* Surface::qmlAttachedProperties(QObject* object) { return new Surface(object); }

QColor Surface::contentColor() const {
    if (m_explicit) return m_color;
    if (const Surface* above = nearestSettingAbove<Surface>(parent(), [](const Surface& s) { return s.m_explicit; }))
        return above->m_color;
    return appTheme().colors.onSurface;
}

void Surface::setContentColor(const QColor& color) {
    if (m_explicit && m_color == color) return;
    m_explicit = true;
    m_color = color;
    notifyAll();
}

void Surface::resetContentColor() {
    if (!m_explicit) return;
    m_explicit = false;
    notifyAll();
}

}  // namespace halvex
