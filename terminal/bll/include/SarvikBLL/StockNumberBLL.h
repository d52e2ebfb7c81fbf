#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QMap>
#include <QPair>
#include <QString>

#include <mutex>

struct SARVIKBLL_API stockNumStruct {
    QString code;
    int exchange = 0;
    QString number;
};

// tb_stocknum: the last order quantity per stock, mirrored in memory by (code, exchange).
// Used from the trading page's loader, a pool thread and the GUI thread: one lock serialises
// the memory and the table.
class SARVIKBLL_API StockNumberBLL : public SqliteBase {
public:
    // Reads every row into memory (again: rows replace their keys, nothing is doubled).
    void GetAllData();
    // The remembered quantity, "-1" when there is none. Memory only.
    QString SearchNum(const QString& code, int exchange);
    // Writes the row (when a URL is set) and the memory.
    void SaveData(const QString& code, int exchange, const QString& number);
    // Empties the table; the memory stays.
    void clearTable() override;

protected:
    void creatTable() override;

private:
    std::mutex m_numbersMutex;
    QMap<QPair<QString, int>, QString> m_numbers;
};
