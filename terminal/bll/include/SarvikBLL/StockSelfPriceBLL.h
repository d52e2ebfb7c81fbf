#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QString>

#include <vector>

struct SARVIKBLL_API selfPriceStruct {
    QString code;
    int exchange = 0;
    double price = 0;
    int number = 0;
};

// tb_selfprice: the user's own price and quantity per stock, drawn on the time-share chart.
class SARVIKBLL_API StockSelfPriceBLL : public SqliteBase {
public:
    // The price is stored as the double it is, every digit kept. False when the row could not
    // be written (no database, or the statement failed); callers that need not know may ignore it.
    bool setPrice(const QString& code, int exchange, double price, int number);
    std::vector<selfPriceStruct> getAllSelfPrice();
    void clearTable() override;

protected:
    void creatTable() override;
};
