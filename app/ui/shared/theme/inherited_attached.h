#pragma once

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace halvex {

// The item below which an attached object's owner hangs: the owner's parent item (or its parent, for an
// owner that is no item).
inline QQuickItem* parentItemOf(QObject* owner) {
    if (auto* item = qobject_cast<QQuickItem*>(owner)) return item->parentItem();
    return qobject_cast<QQuickItem*>(owner->parent());
}

// For an attached value that items inherit from the nearest ancestor setting it: that ancestor's attached
// object (`isSet` tells whether it sets the value), none when no item above the owner does.
template <typename Attached, typename IsSet>
Attached* nearestSettingAbove(QObject* owner, IsSet isSet) {
    for (QQuickItem* p = parentItemOf(owner); p; p = p->parentItem()) {
        auto* attached = qobject_cast<Attached*>(qmlAttachedPropertiesObject<Attached>(p, false));
        if (attached && isSet(*attached)) return attached;
    }
    return nullptr;
}

}  // namespace halvex
