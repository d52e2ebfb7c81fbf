#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QWidget>

// A painted label showing one of two texts, flipped by a left click, sized to the shown text.
// resizeChanged follows the paint after a change of size, so a host that lays itself out on
// it does not loop. GUI thread.
class SARVIKCHARTLIB_API CustomToggle : public QWidget {
    Q_OBJECT
public:
    explicit CustomToggle(QWidget* parent = nullptr);
    void setText(const QString& first, const QString& second);
    bool isToggled() const { return m_toggled; }

signals:
    void resizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void calculateSize();
    QString shownText() const { return m_toggled ? m_second : m_first; }

    bool m_toggled = false;
    QString m_first;
    QString m_second;
    QPen m_textPen;
    QFont m_font;
    QBrush m_hoverBrush;
    bool m_hovered = false;
    bool m_sizePending = false;
};
