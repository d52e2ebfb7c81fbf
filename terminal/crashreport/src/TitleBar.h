#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;

// The crash window's own title bar: icon, title and close button; dragging it drags the window.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    // GUI thread.
    TitleBar(const QString& title, const QString& closeTip, QWidget* parent);

    QPushButton* closeButton() const { return m_closeBtn; }

public slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* m_iconLb = nullptr;
    QLabel* m_titleLb = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QPoint m_last;
};
