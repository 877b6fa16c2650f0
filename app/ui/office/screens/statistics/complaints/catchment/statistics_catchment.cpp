// The catchment map's figures: the selection's patients by place and the practice's position.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/debug_log.h"
#include "core/exception_text.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

// Gives one spelling to equal coordinates, 48.1 becoming 48.100000, for both the grouping key and
// the heat key.
QString sixDecimals(double v) { return QString::number(v, 'f', 6); }

// A postcode the lookup may send: exactly five ASCII digits.
bool isFiveDigitZip(const QString& zip) {
    // The range test on the characters is deliberately narrower than QChar::isDigit, which also
    // accepts digits of other scripts.
    if (zip.size() != 5) return false;
    return std::all_of(zip.begin(), zip.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Takes a JSON number or a string holding one, both read through the same text conversion, so
// 7.8494 and "47.9959" work alike. A missing, null, unreadable or infinite value gives nullopt.
std::optional<double> realOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString::fromStdString(it->dump());
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// Each patient counts once, however many appointments they have, and those without a readable
// location are left out. Two patients at 48.1,11.5 give one point of weight 2. Points keep the
// order in which their places first appear.
std::vector<StatisticsPatientHeatPoint> StatisticsViewModel::patientHeatPoints() {
    return memo<std::vector<StatisticsPatientHeatPoint>>(u"patientHeatPoints"_qs, [this] {
        std::vector<StatisticsPatientHeatPoint> out;
        QHash<QString, std::size_t> byPlace;
        for (const Patient* p : uniquePatientsOf(filterForGenderChart(m_activeAppointments))) {
            const std::optional<GeoPosition> at = p->parseLocation();
            if (!at) continue;
            const QString key = sixDecimals(at->lat) + u',' + sixDecimals(at->lon);
            const auto it = byPlace.constFind(key);
            if (it != byPlace.constEnd()) {
                out[*it].weight += 1.0;
                continue;
            }
            // The size before the push is the index of the new point, so the insert must come
            // first. An index stays valid when the vector grows, where a pointer would not.
            byPlace.insert(key, out.size());
            out.push_back({at->lat, at->lon, 1.0});
        }
        return out;
    });
}

// The postcode is taken by value because the coroutine can outlive the caller's string. Every
// failure leaves the previous position in place and notifies nobody.
QCoro::Task<void> StatisticsViewModel::resolveOfficeLocation(QString zip) {
    const QString code = zip.trimmed();
    if (code.isEmpty() || !m_deps.lookupZip) co_return;
    // Only a well-formed postcode goes into the backend filter.
    if (!isFiveDigitZip(code)) co_return;
    // The view model may be destroyed while the lookup is pending, so after the wait self is
    // tested before any member is read.
    OwnerGuard<StatisticsViewModel> self(this);
    std::optional<GeoPosition> found;
    try {
        const Json rows = co_await m_deps.lookupZip(code);
        // Exactly one row is accepted; none or several do not settle a position.
        if (rows.is_array() && rows.size() == 1 && rows[0].is_object()) {
            const std::optional<double> lat = realOf(rows[0], "latitude"), lon = realOf(rows[0], "longitude");
            if (lat && lon) found = GeoPosition{*lat, *lon};
        }
    } catch (...) {
        debugLog(u"⚠️ Praxisstandort nicht ermittelt: "_qs + exceptionText(std::current_exception()));
    }
    // An answer for a postcode the practice no longer has is dropped.
    if (!self || !found || m_officeZip.value_or(QString()).trimmed() != code) co_return;
    m_officeLocation = found;
    notifyListeners();
}

QVariantMap StatisticsViewModel::catchmentMap() {
    const std::vector<StatisticsPatientHeatPoint> points = patientHeatPoints();
    // The fixed position serves until a lookup has succeeded.
    const GeoPosition practice = m_officeLocation.value_or(GeoPosition{48.775845, 9.182932});
    QVariantList list;
    // The heat key covers the filters as well as the points, so it changes with a filter even if
    // the points stay the same. mapKey depends on the position alone.
    QByteArray identity = QByteArray::number(selectedAgeGroupIndex()) + '|' + QByteArray::number(selectedGenderIndex()) + '|' +
                          QByteArray::number(selectedTimeRangeIndex()) + '|' + (points.empty() ? "0" : "1");
    for (const StatisticsPatientHeatPoint& p : points) {
        list << QVariantMap{{u"lat"_qs, p.latitude}, {u"lon"_qs, p.longitude}, {u"weight"_qs, p.weight}};
        // A point adds text such as |48.100000,11.500000,2.00, and the hash brings a list of any
        // length down to 40 hex digits.
        identity += '|' + sixDecimals(p.latitude).toLatin1() + ',' + sixDecimals(p.longitude).toLatin1() + ',' +
                    QByteArray::number(p.weight, 'f', 2);
    }
    return {{u"points"_qs, list},
            {u"hasPoints"_qs, !points.empty()},
            {u"latitude"_qs, practice.lat},
            {u"longitude"_qs, practice.lon},
            {u"mapKey"_qs, u"einzugsgebiet-"_qs + QString::number(practice.lat, 'g', QLocale::FloatingPointShortest) + u'-' + QString::number(practice.lon, 'g', QLocale::FloatingPointShortest)},
            {u"heatKey"_qs, QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex())}};
}

}  // namespace halvex
