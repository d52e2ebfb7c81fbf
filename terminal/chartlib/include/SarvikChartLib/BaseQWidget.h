#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QPoint>
#include <QWidget>

class Border;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Frameless stay-on-top tool window that deletes itself when closed, dragged by its title
// strip. GUI thread.
class SARVIKCHARTLIB_API BaseQWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseQWidget(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    Border* m_titleBorder = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QVBoxLayout* m_vLayout = nullptr;
    QPushButton* m_closeBtn = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
