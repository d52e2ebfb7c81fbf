#include <SarvikBLL/StockOverlayBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void StockOverlayBLL::creatTable()
{
    ensureTable("tb_overlay", "CREATE TABLE tb_overlay (code varchar(32) NOT NULL, exchange int NOT NULL, "
                              "CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))");
}

std::vector<overlayStruct> StockOverlayBLL::getAll()
{
    std::vector<overlayStruct> out;
    select("select code, exchange from tb_overlay", {}, [&out](Row& row) {
        out.push_back({QString::fromStdString(row.getString(0)), row.getInt(1)});
    });
    return out;
}

void StockOverlayBLL::addStruct(const QString& code, int exchange)
{
    exec("replace into tb_overlay (code, exchange) values (?, ?)", {code.toStdString(), exchange});
}

void StockOverlayBLL::clearTable()
{
    exec("delete from tb_overlay");
}
