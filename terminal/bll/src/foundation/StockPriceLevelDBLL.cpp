#include <SarvikBLL/StockPriceLevelDBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void StockPriceLevelDBLL::creatTable()
{
    ensureTable("tb_StockPriceLevel",
                "CREATE TABLE tb_StockPriceLevel (exchange int NOT NULL primary key, number int NOT NULL)");
}

void StockPriceLevelDBLL::checkExchangeAndNum(int exchange, int& number)
{
    bool found = false;
    const bool queried = select("select number from tb_StockPriceLevel where exchange = ?", {exchange}, [&](Row& row) {
        if (found) return;
        found = true;
        number = row.getInt(0);
    });
    if (queried && !found) exec("insert into tb_StockPriceLevel (exchange, number) values (?, ?)", {exchange, number});
}

void StockPriceLevelDBLL::updateNumByExchange(int exchange, int& number)
{
    exec("update tb_StockPriceLevel set number = ? where exchange = ?", {number, exchange});
}

void StockPriceLevelDBLL::clearTable()
{
    exec("delete from tb_StockPriceLevel");
}
