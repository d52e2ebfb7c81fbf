#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QVector>
#include <QWidget>

class Border;
class QLabel;

// Base of the small floating notices: a frameless translucent tool window that stays on top,
// dragged by its title strip, with a body painted from text and line items the subclass
// fills. The title colour comes from the skin ("qproperty-titleColor"; white when the skin
// names none), as does the close mark's ("qproperty-closeColor"; the image's own when none).
// GUI thread.
class SARVIKCHARTLIB_API PopupMessage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor closeColor READ closeColor WRITE setCloseColor)
public:
    struct PaintItem {
        bool isLine = false;
        QVector<QPoint> points;
        QPen pen;
        QFont font;
        QString text;
    };

    explicit PopupMessage(QWidget* parent = nullptr);

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    QColor closeColor() const { return m_closeColor; }
    void setCloseColor(const QColor& color);

protected:
    static void pushData(const QPen& pen, const QFont& font, const QString& text, int x, int y,
                         const QFontMetrics& metrics, PopupMessage* target);
    void resetSize(int fontSize);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    Border* m_titleBorder;
    QLabel* m_titleLabel;
    QLabel* m_iconLabel;
    QLabel* m_closeLabel;
    QVector<PaintItem> m_items;
    int m_fontSize = 0;
    QColor m_titleColor = Qt::white;
    QColor m_closeColor;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;

    static const int m_hspace = 10;
    static const int m_vspace = 15;
};
