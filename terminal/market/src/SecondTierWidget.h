#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>
#include <QString>

class QPushButton;

// A block button of the menu's second row; a block with sub-blocks carries a drop-down
// button. GUI thread.
class SecondTierWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    SecondTierWidget(const QString& name, bool leaf);

    void setText(const QString& text);
    const QString& shownText() const { return shown; }
    void setPressed(bool on);
    bool isPressed() const { return pressed; }
    void setFontSize(int pixelSize);
    const QString& name() const { return name_; }
    QPushButton* dropDownButton() const { return dropDown; }

signals:
    void sigmPressed(QString name);
    void sigClicked(QString name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applySize();

    QFont font_;
    QString name_;
    QString shown;
    QPushButton* dropDown = nullptr;
    bool pressed = false;
    bool hovered = false;
};
