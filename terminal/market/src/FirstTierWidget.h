#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>
#include <QPixmap>
#include <QString>

// A market button of the menu's first row. GUI thread.
class FirstTierWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    FirstTierWidget(const QString& name, const QString& iconPath);

    void setPressed(bool on);
    bool isPressed() const { return pressed; }
    void setFontSize(int pixelSize);
    const QString& name() const { return name_; }
    const QPixmap& flag() const { return icon; }
    // Its full width; a narrow menu may give it less, down to its minimum width.
    QSize sizeHint() const override;

signals:
    void sigPressed(QString name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applySize();

    QFont font_;
    QString name_;
    QPixmap icon;
    bool pressed = false;
    bool hovered = false;
};
