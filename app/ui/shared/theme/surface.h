#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace halvex {

// The colour of content on the surface an item stands on. A card or dialog sets Surface.contentColor
// once; every item inside it reads the nearest such colour up its parent chain, and the theme's
// on-surface colour (light, for the dark canvas) where none is set.
class Surface : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Surface is an attached property")
    QML_ATTACHED(Surface)
    Q_PROPERTY(QColor contentColor READ contentColor WRITE setContentColor RESET resetContentColor NOTIFY contentColorChanged)
public:
    explicit Surface(QObject* parent = nullptr);
    ~Surface() override;
    static Surface* qmlAttachedProperties(QObject* object);

    QColor contentColor() const;
    void setContentColor(const QColor& color);
    void resetContentColor();

Q_SIGNALS:
    void contentColorChanged();

private:
    QColor m_color;
    bool m_explicit = false;
};

}  // namespace halvex
