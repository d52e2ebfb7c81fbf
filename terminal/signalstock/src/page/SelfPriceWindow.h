#pragma once

#include <SarvikChartLib/BaseWindow.h>

class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

// The user's own price and quantity for the time-share chart's instrument. The window only
// edits and announces the pair; the time-share page stores it. GUI thread.
class SelfPriceWindow : public BaseWindow {
    Q_OBJECT
public:
    explicit SelfPriceWindow(QWidget* parent = nullptr);

    void setSelfPrice(double price, int number);

    QDoubleSpinBox* priceBox() const { return price; }
    QSpinBox* quantityBox() const { return quantity; }
    QPushButton* resetButton() const { return resetBtn; }
    QPushButton* confirmButton() const { return confirmBtn; }

signals:
    void sendSelfPriceChanged(double price, int number);

public slots:
    void applySelfPrice();
    void clearSelfPrice();

private:
    QDoubleSpinBox* price;
    QSpinBox* quantity;
    QPushButton* resetBtn;
    QPushButton* confirmBtn;
};
