/*
 * Runs one avatar generation at a time for the dialog and publishes its state through changed().
 * generate() sets the flags and starts the coroutine run(), which awaits the service and stores
 * either a picture or a failure.
 */
#include "data/services/avatar_generator/avatar_generator.h"

#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"

#include <QColor>
#include <QPointer>

namespace halvex {

namespace {
// Built on first use and returned by reference, so the setter can replace the shared pointer in
// place.
std::shared_ptr<AvatarGeneratorService>& viewService() {
    static std::shared_ptr<AvatarGeneratorService> s;
    return s;
}
}  // namespace

AvatarGenerator::AvatarGenerator(QObject* parent) : QObject(parent) {}

void AvatarGenerator::setServiceForViews(std::shared_ptr<AvatarGeneratorService> service) {
    viewService() = std::move(service);
}

QString AvatarGenerator::pictureUrl() const {
    if (m_picture.isEmpty()) return {};
    return u"data:image/png;base64,"_qs + QString::fromLatin1(m_picture.toBase64());
}

QString AvatarGenerator::accentText(const QColor& color) {
    return QString::asprintf("#%02x%02x%02x", color.red(), color.green(), color.blue());
}

void AvatarGenerator::generate(const QString& accentColor, const QString& description) {
    if (m_generating) return;
    m_generating = true;
    m_failed = false;
    Q_EMIT changed();
    run(accentColor, description);
}

// The texts are taken by value because the coroutine outlives the references passed to generate().
QCoro::Task<void> AvatarGenerator::run(QString accentColor, QString description) {
    QPointer<AvatarGenerator> self(this);
    std::shared_ptr<AvatarGeneratorService> service = viewService();
    // Each dialog has its own service over the process's backend client.
    auto& registry = ServiceRegistry::instance();
    if (!service && registry.isReady<BackendClient>())
        service = std::make_shared<AvatarGeneratorServiceImpl>(registry.get<BackendClient>());
    // The local shared pointer keeps the service alive during the await, even if another one is
    // set meanwhile.
    AvatarGeneratorService* s = service.get();
    std::optional<QByteArray> picture;
    if (s) picture = co_await s->generate(accentColor, description);
    if (!self) co_return;
    m_generating = false;
    // A failed run, or one without a service, also clears the earlier picture.
    m_picture = picture.value_or(QByteArray());
    m_failed = !picture.has_value();
    Q_EMIT changed();
}

}  // namespace halvex
