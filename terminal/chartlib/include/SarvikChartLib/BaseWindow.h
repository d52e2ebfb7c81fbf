#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QWidget>

class Border;
class FramelessHelper;
class QGridLayout;
class QLabel;
class QPushButton;

// Frameless top-level window with a drop shadow, its own title bar (logo, title, minimise,
// maximise/restore, close) and one content widget. GUI thread.
class SARVIKCHARTLIB_API BaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit BaseWindow(QWidget* parent = nullptr);

    void setContentWidget(QWidget* widget);
    void setTitle(const QString& title);
    void hideMin();
    void hideMax();
    void hideMinAndMax();
    void setAllowUserResizable(bool allow);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    virtual void onClose();

signals:
    void sendClose();

protected:
    void showEvent(QShowEvent* event) override;
    void onMin();
    void onMaxSize();
    void calContentSize();

    static int titltHeight;

    QLabel* m_titleLabel = nullptr;
    QLabel* m_logoLabel = nullptr;
    QPushButton* m_minBtn = nullptr;
    QPushButton* m_maxBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    FramelessHelper* m_helper = nullptr;
    Border* m_titleBorder = nullptr;
    QWidget* m_contentWidget = nullptr;
    QGridLayout* m_mainLayout = nullptr;

private:
    void applyMaxState(bool maximized);
    void fitTitle();
};
