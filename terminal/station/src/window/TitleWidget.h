#pragma once

#include <QColor>

#include <SarvikBLL/FrameBaseWidget.h>

#include <QFont>
#include <QPen>
#include <QString>

class QLabel;
class QPushButton;

// The bar across the top of the frameless main window: logo, the current page's name and the
// restore-layout, minimise, maximise and close buttons. It only signals; the main window acts.
// GUI thread.
class TitleWidget : public FrameBaseWidget {
    Q_OBJECT
    // The page title's colour; the light skin sets a dark one (the default is pale).
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
public:
    QColor titleColor() const { return m_pen.color(); }
    void setTitleColor(const QColor& colour)
    {
        m_pen.setColor(colour);
        update();
    }
    explicit TitleWidget(QWidget* parent = nullptr);
    ~TitleWidget() override;

    void setTitleText(const QString& text);
    QString titleText() const { return m_titleText; }

    // Flips maxState and restyles the maximise button ("maximize" / "restore").
    void toggleMaxState();
    bool maxState() const { return m_maxState; }

signals:
    void sendClose();
    void sendMin();
    void sendMax();
    void sigMouseState(bool pressed);
    void sigRestore();

protected:
    void CustomEvent(StockSearch) override {}
    void ReceiveSimpleMessage(const QVariant&) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_titleText;
    QPen m_pen;
    QFont m_font;
    bool m_maxState = true;
    QPushButton* m_closeButton;
    QPushButton* m_maximizeButton;
    QPushButton* m_minimizeButton;
    QPushButton* m_restoreButton;
    QLabel* m_logoLabel;
};
