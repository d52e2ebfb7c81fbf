#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

// One clickable cell of the watch-list header: background, caption and, while sorted, an up or
// down arrow. Each click cycles none -> descending -> ascending -> none and reports the new
// state. Knows nothing of the rows. GUI thread.
class CustomHeaderItem : public QWidget {
    Q_OBJECT
public:
    explicit CustomHeaderItem(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setFont(const QFont& font);
    void setPixelSize(int size);
    void setTextColor(const QColor& color);
    void setNormalColor(const QColor& color);
    void setHoverColor(const QColor& color) { m_hoverColor = color; }
    void setPressedColor(const QColor& color) { m_pressedColor = color; }
    void setOrderState(int state);
    int orderState() const { return m_orderState; }
    void setAlignment(int alignment);
    void setArrowSide(int side);
    void setMargins(int all);
    void setMargins(int left, int top, int right, int bottom);
    void setColumnId(int id) { m_columnId = id; }
    int columnId() const { return m_columnId; }
    int spacing() const { return m_spacing; }
    bool fitsWidth(int width) const { return m_minimumWidth <= width; }
    int minimumTextWidth() const { return m_minimumWidth; }
    QRect textRect() const { return m_textRect; }
    QPoint arrowPos() const { return m_arrowPos; }
    QColor currentBackground() const { return m_background; }

signals:
    void sigSendOrderState(int _type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMinimumWidth();
    void updateTextRect();
    void switchOrderState();

    QString m_text;
    QRect m_textRect;
    QPoint m_arrowPos;
    int m_orderState = 0;
    int m_alignment = Qt::AlignCenter;
    int m_arrowSide = 2;
    QFont m_font;
    QColor m_textColor;
    QColor m_background;
    QColor m_lineColor;
    QColor m_normalColor;
    QColor m_hoverColor;
    QColor m_pressedColor;
    bool m_pressed = false;
    QImage m_upImage;
    QImage m_downImage;
    int m_columnId = -1;
    int m_minimumWidth = 0;
    int m_spacing = 0;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

// An empty header widget kept beside the cell; nothing builds it.
class CustomHeader : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
