#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// The size scale of the shared views (logical pixels): a 4-pixel grid with 2 as the one finer step.
namespace vamor_size {
inline constexpr double xxxs = 2, xxs = 4, xs = 4, s = 8, sm = 12, m = 16, ml = 20, l = 24, xl = 32, xxl = 44, xxxl = 80;
}
// The corner radii of the shared views (circular, on all four corners).
namespace vamor_radius {
inline constexpr double xs = 4, s = 8, m = 16, ml = 20, l = 24, xl = 32, xxl = 44;
}

// The size scale in QML (singleton VamorSize).
class VamorSize : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double xxxs MEMBER m_xxxs CONSTANT)
    Q_PROPERTY(double xxs MEMBER m_xxs CONSTANT)
    Q_PROPERTY(double xs MEMBER m_xs CONSTANT)
    Q_PROPERTY(double s MEMBER m_s CONSTANT)
    Q_PROPERTY(double sm MEMBER m_sm CONSTANT)
    Q_PROPERTY(double m MEMBER m_m CONSTANT)
    Q_PROPERTY(double ml MEMBER m_ml CONSTANT)
    Q_PROPERTY(double l MEMBER m_l CONSTANT)
    Q_PROPERTY(double xl MEMBER m_xl CONSTANT)
    Q_PROPERTY(double xxl MEMBER m_xxl CONSTANT)
    Q_PROPERTY(double xxxl MEMBER m_xxxl CONSTANT)
public:
    using QObject::QObject;

private:
    double m_xxxs = vamor_size::xxxs, m_xxs = vamor_size::xxs, m_xs = vamor_size::xs, m_s = vamor_size::s,
           m_sm = vamor_size::sm, m_m = vamor_size::m, m_ml = vamor_size::ml, m_l = vamor_size::l,
           m_xl = vamor_size::xl, m_xxl = vamor_size::xxl, m_xxxl = vamor_size::xxxl;
};

// The corner radii in QML (singleton VamorBorderRadius).
class VamorBorderRadius : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double xs MEMBER m_xs CONSTANT)
    Q_PROPERTY(double s MEMBER m_s CONSTANT)
    Q_PROPERTY(double m MEMBER m_m CONSTANT)
    Q_PROPERTY(double ml MEMBER m_ml CONSTANT)
    Q_PROPERTY(double l MEMBER m_l CONSTANT)
    Q_PROPERTY(double xl MEMBER m_xl CONSTANT)
    Q_PROPERTY(double xxl MEMBER m_xxl CONSTANT)
public:
    using QObject::QObject;

private:
    double m_xs = vamor_radius::xs, m_s = vamor_radius::s, m_m = vamor_radius::m, m_ml = vamor_radius::ml,
           m_l = vamor_radius::l, m_xl = vamor_radius::xl, m_xxl = vamor_radius::xxl;
};

}  // namespace halvex
