#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QRect>
#include <QWidget>

// A narrow vertical strip of headers written downwards, each with a coloured marker band; a
// left click flips the clicked header's state and emits sigHeaderChanged. GUI thread.
class SARVIKCHARTLIB_API ExplorerWidget : public QWidget {
    Q_OBJECT
public:
    struct HeaderItem {
        QString text;
        bool state = true;
        QRect band;
    };

    explicit ExplorerWidget(QWidget* parent = nullptr, int stripWidth = 26);
    void setHeader(const QStringList& texts);
    bool getState(int index) const;
    const QList<HeaderItem>& headers() const { return m_headers; }

signals:
    void sigHeaderChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void loadPen();

    int m_width;
    QFont m_font;
    QList<HeaderItem> m_headers;
    int m_gap = 14;
    int m_markWidth = 8;
    QPen m_textPen;
    QPen m_hoverTextPen;
    QPen m_borderPen;
    QBrush m_markBrush;
    QBrush m_hoverMarkBrush;
};
