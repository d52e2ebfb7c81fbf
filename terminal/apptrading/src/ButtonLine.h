#pragma once

#include "PriceEntryCore.h"

#include <SarvikChartLib/LineBtnWidget.h>

#include <memory>

class LineTip;
class QRegExpValidator;

// The order price field: a line edit between "-" and "+" with a price-kind drop-down. Steps,
// decimals and the typing pattern follow the instrument's exchange rules. GUI thread.
class ButtonLine : public LineBtnWidget {
    Q_OBJECT
public:
    ButtonLine(QWidget* parent, int stockType = -1, int market = 1);
    ~ButtonLine() override;

    // Instrument rules the owner writes before it sets a price.
    int& m_stockType;
    int& m_market;
    bool& m_smallPricePrecision;
    bool& m_percentMode;
    bool& m_optionMode;
    int& m_precision;
    double& m_spread;

    void setPrice(double price);
    void setPriceValue(double price) { setPrice(price); }
    void setValueSilently(double price);
    void setPriceString(const QString& text);
    void setLockState(bool locked, bool hideCombo);
    void setEditState(bool disable, bool hideParts) { setLockState(disable, hideParts); }
    void resetState();
    void resetPriceType() { resetState(); }
    bool isOkEnabled() const;
    int boxIndex() const;
    int priceTypeIndex() const { return boxIndex(); }
    void resetBox();
    void resetPriceTypeIndex() { resetBox(); }
    void resetFont(int index);
    void setFontSize(int index) { resetFont(index); }
    void stepUp() { slotPlus(); }
    void stepDown() { slotMinus(); }
    // Whether the shown price lies on the instrument's grid (the ticket refuses others).
    bool isPriceOnGrid() const;
    const PriceTickRule& rule() const { return m_core.rule; }

    bool notifyChange = true;
    // The OK / cancel popup; hidden until an owner shows it below the entry.
    LineTip* lineTip() const { return m_lineTip; }

signals:
    void sigEnterClicked();
    void sigDataChange(double& value, int precision);
    void sigBtnOkClicked(bool flag = false);
    void sigBtnCancelClicked(bool flag = false);
    void sigBoxChanged(int followType);
    void signoChangeprice();

public slots:
    void slotPlus();
    void slotMinus();
    void slotEditFinished();
    void slotTextChanged(const QString& text);
    void formatInputs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initBoxItems();

    QRegExpValidator* m_validator;
    LineTip* m_lineTip;
    PriceEntryCore m_core;
};
