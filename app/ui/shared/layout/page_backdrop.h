#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace halvex {

// The blurred picture of what a page draws behind its cards (a BackdropBlurSource). A page's frame
// sets PageBackdrop.source once on the item that holds its content; every card inside reads the
// nearest such source up its parent chain (none where no frame sets one), so that renderers without
// the surface's own blur draw the card over it. A card sets none for its own content: a card on a
// card lies over the outer card, not over the page's picture.
class PageBackdrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PageBackdrop is an attached property")
    QML_ATTACHED(PageBackdrop)
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource RESET resetSource NOTIFY sourceChanged)
public:
    explicit PageBackdrop(QObject* parent = nullptr);
    ~PageBackdrop() override;
    static PageBackdrop* qmlAttachedProperties(QObject* object);

    QQuickItem* source() const;
    void setSource(QQuickItem* source);
    void resetSource();

Q_SIGNALS:
    void sourceChanged();

private:
    QPointer<QQuickItem> m_source;
    bool m_explicit = false;
};

}  // namespace halvex
