#include <SarvikBLL/StockNumberBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void StockNumberBLL::creatTable()
{
    ensureTable("tb_stocknum", "CREATE TABLE tb_stocknum (code varchar(32) NOT NULL, exchange int NOT NULL, "
                               "number varchar(16), CONSTRAINT PrimaryKey PRIMARY KEY (code, exchange))");
}

void StockNumberBLL::GetAllData()
{
    std::lock_guard<std::mutex> lock(m_numbersMutex);
    select("select code, exchange, number from tb_stocknum", {}, [this](Row& row) {
        m_numbers.insert(qMakePair(QString::fromStdString(row.getString(0)), row.getInt(1)),
                         QString::fromStdString(row.getString(2)));
    });
}

QString StockNumberBLL::SearchNum(const QString& code, int exchange)
{
    std::lock_guard<std::mutex> lock(m_numbersMutex);
    return m_numbers.value(qMakePair(code, exchange), QStringLiteral("-1"));
}

void StockNumberBLL::SaveData(const QString& code, int exchange, const QString& number)
{
    std::lock_guard<std::mutex> lock(m_numbersMutex);
    exec("replace into tb_stocknum (code, exchange, number) values (?, ?, ?)",
         {code.toStdString(), exchange, number.toStdString()});
    m_numbers.insert(qMakePair(code, exchange), number);
}

void StockNumberBLL::clearTable()
{
    std::lock_guard<std::mutex> lock(m_numbersMutex);
    exec("delete from tb_stocknum");
}
