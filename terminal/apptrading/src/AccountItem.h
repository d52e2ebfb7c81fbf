#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

class QHBoxLayout;
class QLabel;

// One line of the order-kind list: a text, an optional hint icon and a hover highlight.
// GUI thread.
class AccountItem : public BaseStyleWidget {
    Q_OBJECT
public:
    AccountItem(const QString& text, int fontSize, bool hint, QWidget* parent = nullptr);
    void setFontSize(int px);
    void setHovered(bool hovered);
    QString text() const;
    bool hasHint() const { return m_hint != nullptr; }
    bool isHovered() const { return m_hovered; }

signals:
    void sigChanged(QString text, bool noHint);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    QHBoxLayout* m_layout;
    QLabel* m_label;
    QLabel* m_hint = nullptr;
};
