#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QString>

#include <vector>

struct SARVIKBLL_API overlayStruct {
    QString code;
    int exchange = 0;
    bool operator==(const overlayStruct& other) const { return code == other.code && exchange == other.exchange; }
};

// tb_overlay: the stocks overlaid on the time-share chart.
class SARVIKBLL_API StockOverlayBLL : public SqliteBase {
public:
    std::vector<overlayStruct> getAll();
    void addStruct(const QString& code, int exchange);
    void clearTable() override;

protected:
    void creatTable() override;
};
