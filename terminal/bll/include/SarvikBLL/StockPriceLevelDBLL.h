#pragma once

#include <SarvikBLL/SqliteBase.h>

// tb_StockPriceLevel: order-book levels shown per exchange.
class SARVIKBLL_API StockPriceLevelDBLL : public SqliteBase {
public:
    // The stored number into `number`; an exchange without a row stores the caller's number.
    void checkExchangeAndNum(int exchange, int& number);
    void updateNumByExchange(int exchange, int& number);
    void clearTable() override;

protected:
    void creatTable() override;
};
