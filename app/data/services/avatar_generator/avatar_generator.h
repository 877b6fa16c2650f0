#pragma once

#include "data/services/avatar_generator/avatar_generator_service.h"

#include <QColor>
#include <QObject>
#include <qqmlintegration.h>

#include <memory>

namespace halvex {

// The state of the avatar generator dialog: one generation at a time; a generation that ends after the
// dialog closed (this object gone) changes nothing.
class AvatarGenerator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool generating READ generating NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY changed)  // the picture as a data URL
    Q_PROPERTY(QByteArray pictureBytes READ pictureBytes NOTIFY changed)
public:
    explicit AvatarGenerator(QObject* parent = nullptr);

    bool generating() const { return m_generating; }
    bool failed() const { return m_failed; }
    bool hasPicture() const { return !m_picture.isEmpty(); }
    QString pictureUrl() const;
    QByteArray pictureBytes() const { return m_picture; }

    Q_INVOKABLE void generate(const QString& accentColor, const QString& description);
    // "#rrggbb" of a colour.
    Q_INVOKABLE static QString accentText(const QColor& color);

    // The service the dialogs use; the registry's when none is set (tests set their own).
    static void setServiceForViews(std::shared_ptr<AvatarGeneratorService> service);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> run(QString accentColor, QString description);
    bool m_generating = false;
    bool m_failed = false;
    QByteArray m_picture;
};

}  // namespace halvex
