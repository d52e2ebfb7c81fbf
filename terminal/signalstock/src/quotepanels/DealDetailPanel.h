#pragma once


#include <SarvikBLL/ShowData.h>
#include <SarvikChartLib/BaseWindow.h>

class DealDetailChannel;
class DealDetailTableWidget;
class StockSearch;

// The full-screen deal window the order book opens on a double click of its deal strip: a
// help line over the paged deal table. Closing it only hides it. GUI thread.
class DealDetailPanel : public BaseWindow {
    Q_OBJECT
public:
    explicit DealDetailPanel(QWidget* parent = nullptr);

    void setStock(const StockSearch& stock, DEAL_TYPE type);
    void setChannel(DealDetailChannel* channel);
    DealDetailTableWidget* getTable() const { return table; }
    QString title() const;

public slots:
    void onClose() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DealDetailTableWidget* table = nullptr;
};
