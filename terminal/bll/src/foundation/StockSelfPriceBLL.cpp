#include <SarvikBLL/StockSelfPriceBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void StockSelfPriceBLL::creatTable()
{
    ensureTable("tb_selfprice", "CREATE TABLE tb_selfprice (code varchar(32) NOT NULL, exchange int NOT NULL, "
                                "price double, number int, CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))");
}

bool StockSelfPriceBLL::setPrice(const QString& code, int exchange, double price, int number)
{
    return exec("replace into tb_selfprice (code, exchange, price, number) values (?, ?, ?, ?)",
         {code.toStdString(), exchange, price, number}) == 0;
}

std::vector<selfPriceStruct> StockSelfPriceBLL::getAllSelfPrice()
{
    std::vector<selfPriceStruct> out;
    select("select code, exchange, price, number from tb_selfprice", {}, [&out](Row& row) {
        out.push_back({QString::fromStdString(row.getString(0)), row.getInt(1), row.getDouble(2), row.getInt(3)});
    });
    return out;
}

void StockSelfPriceBLL::clearTable()
{
    exec("delete from tb_selfprice");
}
