#pragma once

#include "PriceEntryCore.h"

#include <SarvikChartLib/ChangePriceWidget.h>

class QRegExpValidator;

// The order table's in-row price editor: the same step, decimals and pattern rules as the
// ticket's price field, without the price-kind drop-down. GUI thread.
class ChgPriceView : public ChangePriceWidget {
    Q_OBJECT
public:
    ChgPriceView(QWidget* parent, int exchange, int spreadCode);
    ~ChgPriceView() override;

    int& exchange;
    int& spreadCode;
    int& precision;
    double& step;
    bool& subUnitPrecision;
    bool& percentMode;
    bool& optionTick;
    bool editable = true;
    bool notifyChange = true;

    // The spread table of a Hong Kong instrument as its record gives it (the ticket's and the
    // book's); 3 when the record is unknown or gives none.
    static int hongKongTickClass(const QString& code);

    void setPriceValue(double price) { m_core.setPrice(price); }
    void setValueSilently(double price);
    void setPriceString(const QString& text);
    void stepUp() { slotPlus(); }
    void stepDown() { slotMinus(); }
    void setPlusEnabled(bool enabled);
    void setButtonsEnabled(bool enabled);
    void setButtonsHidden(bool hide);
    void setEnabledByType(int orderType);
    void setModifyStyle();
    void setFontSize(int index);
    bool isPriceOnGrid() const;

signals:
    void sigEnterClicked();
    void sigDataChange(double& value, int precision);
    void sigBtnOkClicked(bool flag = false);
    void sigBtnCancelClicked(bool flag = false);
    void signoChangeprice();

public slots:
    void slotPlus() { m_core.step(1); }
    void slotMinus() { m_core.step(-1); }
    void slotEditFinished() { m_core.editFinished(); }
    void slotTextChanged(const QString& text);
    void slotFocusOut() { m_core.focusLost(); }
    void slotEnter() { emit sigBtnOkClicked(true); }
    void slotCancel() { emit sigBtnCancelClicked(true); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegExpValidator* m_validator;
    PriceEntryCore m_core;
};
