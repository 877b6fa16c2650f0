#pragma once

#include <QQuickPaintedItem>
#include <QRectF>
#include <QStaticText>
#include <QTextLayout>

#include <qqmlintegration.h>

#include <functional>
#include <memory>

namespace halvex {

// The surface that stands in for a view that failed to build. It draws itself (no other views), so it
// works when the ordinary view machinery is what failed; a release on its button reports the reload and
// asks for a rebirth of the whole view tree.
class BuildErrorSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static inline const QString kTitle = QStringLiteral("Diese Ansicht konnte nicht geladen werden.");
    static inline const QString kDetail = QStringLiteral("Der Fehler wurde automatisch gemeldet.");
    static inline const QString kButton = QStringLiteral("Anwendung neu laden");
    static constexpr qreal kUnboundedWidth = 468;

    explicit BuildErrorSurface(QQuickItem* parent = nullptr);

    // The size for the constraints' maximum width and height (negative: unbounded).
    QSizeF measure(qreal maxWidth, qreal maxHeight);
    // The content height for a content width.
    qreal contentHeightFor(qreal contentWidth);
    static qreal contentWidthFor(qreal width) { return std::clamp(width - 48, 0.0, 420.0); }
    // The button rectangle of the last paint, relative to the box (empty before the first paint).
    Q_INVOKABLE QRectF buttonRect() const { return m_button; }
    // The content left of the last paint (tests).
    Q_INVOKABLE qreal contentLeft() const { return m_contentLeft; }
    Q_INVOKABLE qreal topGap() const { return m_topGap; }

    void paint(QPainter* painter) override;

    // What a reload does: the crash message and the rebirth; set once by the start-up.
    static void setReloadHandler(std::function<void()> handler);

Q_SIGNALS:
    void reloadRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    void release(const QPointF& position);
    void layoutText(QTextLayout& layout, qreal width, bool exact);
    qreal textHeight(QTextLayout& layout) const;

    QTextLayout m_title;
    QTextLayout m_detail;
    QTextLayout m_label;
    qreal m_contentHeight = 0;
    qreal m_laidOutWidth = -1;
    QRectF m_button;
    qreal m_contentLeft = 0;
    qreal m_topGap = 0;
};

}  // namespace halvex
