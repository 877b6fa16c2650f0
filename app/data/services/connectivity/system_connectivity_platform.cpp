/*
 * Translates Qt's view of the network into ConnectionKind lists, once on request and as a stream
 * of changes. Qt's network information is the preferred source; the plain interface list answers a
 * request when that source is absent or its reachability is unknown. The stream is fed from Qt's
 * change signals alone, so without a loaded backend it stays silent and callers have only the
 * one-time check. The factory at the end hands the otherwise hidden platform class to the caller,
 * who owns it.
 */
#include "data/services/connectivity/connectivity_service.h"

#include "core/debug_log.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>

#include <algorithm>

namespace halvex {

namespace {

ConnectionKind kindOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
        case QNetworkInformation::TransportMedium::Ethernet:
            return ConnectionKind::ethernet;
        case QNetworkInformation::TransportMedium::Cellular:
            return ConnectionKind::mobile;
        case QNetworkInformation::TransportMedium::WiFi:
            return ConnectionKind::wifi;
        case QNetworkInformation::TransportMedium::Bluetooth:
            return ConnectionKind::bluetooth;
        // An unknown medium leaves the switch and becomes "other", which still counts as a
        // connection and not as none.
        case QNetworkInformation::TransportMedium::Unknown:
            break;
    }
    return ConnectionKind::other;
}

ConnectionKind kindOf(QNetworkInterface::InterfaceType type) {
    switch (type) {
        case QNetworkInterface::Ethernet:
            return ConnectionKind::ethernet;
        case QNetworkInterface::Wifi:
        case QNetworkInterface::Ieee80216:
            return ConnectionKind::wifi;
        case QNetworkInterface::Ppp:
            return ConnectionKind::mobile;
        case QNetworkInterface::Virtual:
            return ConnectionKind::vpn;
        default:
            return ConnectionKind::other;
    }
}

// The kinds of the interfaces that are up, running, not loopback and have an address.
std::vector<ConnectionKind> interfaceKinds() {
    // Several adapters of one kind count once: two Ethernet cards and one Wi-Fi card give
    // {ethernet, wifi}. With no usable interface the list is {none}, so it is never empty.
    std::vector<ConnectionKind> kinds;
    for (const auto& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || iface.addressEntries().isEmpty())
            continue;
        const auto kind = kindOf(iface.type());
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    if (kinds.empty()) kinds.push_back(ConnectionKind::none);
    return kinds;
}

// The kinds Qt's network information reports; nothing when its reachability is unknown.
std::optional<std::vector<ConnectionKind>> informationKinds() {
    auto* info = QNetworkInformation::instance();
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown) return std::nullopt;
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return std::vector<ConnectionKind>{ConnectionKind::none};
    // Any reachability other than Unknown or Disconnected ends up here, so a merely local or
    // site-wide network also counts as connected.
    return std::vector<ConnectionKind>{kindOf(info->transportMedium())};
}

class SystemConnectivityPlatform : public ConnectivityPlatform {
public:
    SystemConnectivityPlatform() {
        // The backend is shared by the whole process, so it is loaded only if nothing has loaded
        // it yet.
        if (!QNetworkInformation::instance() &&
            !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            debugLog(u"🌐 Kein Netzwerkstatus-Dienst — die Netzwerkschnittstellen werden abgefragt."_qs);
            return;
        }
        auto* info = QNetworkInformation::instance();
        auto report = [this] {
            // An unknown state emits nothing, so listeners keep the last kinds they received.
            if (auto kinds = informationKinds()) m_changes.add(*kinds);
        };
        // The context object is Qt's shared instance, which can outlive this platform, and the
        // lambda captures this. The handles are therefore kept and cut in the destructor;
        // otherwise a later signal would reach a destroyed object.
        m_connections << QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, report);
        m_connections << QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, report);
    }
    ~SystemConnectivityPlatform() override {
        for (const auto& c : m_connections) QObject::disconnect(c);
    }

    QCoro::Task<std::vector<ConnectionKind>> checkConnectivity() override {
        if (auto kinds = informationKinds()) co_return *kinds;
        co_return interfaceKinds();
    }
    Stream<std::vector<ConnectionKind>> onConnectivityChanged() override { return m_changes; }

private:
    Stream<std::vector<ConnectionKind>> m_changes;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace

std::unique_ptr<ConnectivityPlatform> createSystemConnectivityPlatform() {
    return std::make_unique<SystemConnectivityPlatform>();
}

}  // namespace halvex
