#pragma once

#include <QWidget>

class LableButton;
class QLabel;

// The ticket's maximum buy and sell quantities, each a clickable value that copies the full
// quantity into the ticket. The ticket computes the values; this view shows them. GUI thread.
class MaxBuySellView : public QWidget {
    Q_OBJECT
public:
    // The account kind comes from the logged-in user ("1" a margin account).
    explicit MaxBuySellView(QWidget* parent = nullptr);
    MaxBuySellView(QWidget* parent, bool marginAccount);

    void setMaxBuy(qint64 value);
    // The figures shown (exact, before any shortening).
    qint64 maxBuy() const { return m_value[0]; }
    qint64 maxSell() const { return m_value[1]; }
    qint64 marginBuy() const { return m_value[2]; }
    void setMaxSell(qint64 value);
    // The holding is not known (no answer of the order system): "--", not 0.
    void setMaxSellUnknown();
    void setMarginBuy(qint64 value);
    void setLoanSell(qint64 value);
    void setAllText(const QString& text);
    void setSellKind(int kind);
    void setLoanShown(bool shown);
    void showBuyRows();
    void showSellRows();
    void showBothRows();
    void setFontIndex(int index);

    static QString numberText(qint64 value);

    // The names the order ticket calls them by.
    void setMaxFinancedBuy(qint64 value) { setMarginBuy(value); }
    void setMaxShortSell(qint64 value) { setLoanSell(value); }
    void setAllTexts(const QString& text) { setAllText(text); }
    void showBothSides() { showBothRows(); }
    void showBuySide() { showBuyRows(); }
    void showSellSide() { showSellRows(); }
    void setShortPosition(bool shortPosition) { setSellKind(shortPosition ? 1 : 0); }
    void setPositionSign(bool shortPosition) { setSellKind(shortPosition ? 1 : 0); }
    void setLoanAvailable(bool available) { setLoanShown(available); }
    void setPosition(qint64 value) { setMaxSell(value); }

signals:
    void SigNumber(int value);
    void SigTextNum(QString str);
    void sigBtnStockLoanClicked(bool b = false);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDefaultRows();
    void showRow(int row, bool on);
    void relayout();
    void placeRow(int row, int x, int y);
    int centredY() const;
    void clicked(int row);

    QLabel* m_label[4];
    LableButton* m_btn[4];
    int m_spacing = 10;
    qint64 m_value[4] = {0, 0, 0, 0};
    bool m_isMarginAccount = false;
    bool m_loanShown = false;
    int m_sellKind = 0;
    int m_mode = 0;
};
