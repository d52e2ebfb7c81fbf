#pragma once

#include <SarvikChartLib/LineBtnWidget.h>

#include <QtGlobal>

class QValidator;

// The order quantity field: whole positive numbers, grouped while typed, stepped by the lot.
// GUI thread.
class StockNumWidget : public LineBtnWidget {
    Q_OBJECT
public:
    explicit StockNumWidget(QWidget* parent = nullptr);
    ~StockNumWidget() override;

    // The entered quantity; 0 for an empty text and for one beyond the order's 32-bit field.
    int value() const;
    static int readQuantity(const QString& text);
    void resetFont(int index);

    int m_lotSize = 0;

signals:
    void sigEnter();
    void sigNumChanged();
    void sigKeyTab();

public slots:
    void slotPlus();
    void slotMinus();
    void slotTextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showQuantity(qint64 quantity);

    bool m_formatReady = true;
    bool m_sepChanged = false;
    int m_cursorPos = 0;
    int m_sepCount = 0;
    QValidator* m_validator;
};
