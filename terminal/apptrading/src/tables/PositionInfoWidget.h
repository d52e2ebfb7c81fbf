#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A cell of the positions table that paints one right-aligned text in the rising, falling
// or neutral colour of its value (the two profit columns). GUI thread.
class PositionInfoWidget : public QWidget {
    Q_OBJECT
public:
    explicit PositionInfoWidget(QWidget* parent = nullptr);

    void setValueColor(double value);
    void setText(const QString& text);

    QString text() const { return m_text; }
    QColor textColor() const { return m_textColor; }

    static const QColor& neutralColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rightMargin = 5;
    QString m_text;
    QFont m_font;
    QColor m_fallColor;
    QColor m_riseColor;
    QColor m_textColor;
};
