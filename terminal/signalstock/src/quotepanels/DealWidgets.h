#pragma once


#include <SarvikBLL/ShowData.h>

#include <QFrame>

class Border;
class DealTableWidget;
class QLabel;
class QPushButton;
class StockSearch;

// The order book's deal section: a title bar with the legend of the direction letters and a
// move button, over a two-column deal table. GUI thread.
class DealWidgets : public QFrame {
    Q_OBJECT
public:
    explicit DealWidgets(QWidget* unused = nullptr);

    void setStock(bool quoteRight, int exchange, const StockSearch& stock);
    // Grows (or shrinks) the table by extraHeight, to no less than floorHeight.
    bool reCountheight(int extraHeight, int floorHeight = 450);
    void reLoaddpi();

    DealTableWidget* getDealTable() const { return dealTable; }
    Border* getTitleBar() const { return titleBar; }
    QString legend() const;
    // The legend of an exchange's direction and trade-type letters.
    static QString legendOf(int exchange);

signals:
    void doubleClicked(DEAL_TYPE type);
    void sigBtnMoveClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DealTableWidget* dealTable = nullptr;
    Border* titleBar = nullptr;
    QLabel* legendIcon = nullptr;
    QLabel* titleLabel = nullptr;
    QPushButton* moveButton = nullptr;
};
