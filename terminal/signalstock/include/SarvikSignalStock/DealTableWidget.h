#pragma once

#include <SarvikSignalStock/Export.h>

#include <SarvikBLL/ShowData.h>

#include <QFont>
#include <QVector>
#include <QWidget>

#include <memory>

class DealDetailChannel;
class DealTextCache;
class QPainter;
class RefreshPacer;
class QThread;
class StockSearch;

// The painted list of an instrument's latest deals, in one column (trading page) or two
// (order-book deal strip). It owns one deal channel on a worker thread of its own and asks it
// for the latest rows when the channel reports new deals, at most once a pacer interval.
// GUI thread.
class SARVIKSIGNALSTOCK_API DealTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit DealTableWidget(int columnCount, QWidget* parent = nullptr);
    ~DealTableWidget() override;

    void subStock(const StockSearch& stock);
    void SetUs(bool hidden);
    int setTotalItem(bool isfour, int count);
    void setTotalItem(bool fill);
    void reLoaddpi();
    DealDetailChannel* getDataChannel() const { return channel; }
    bool getIsfour() const { return isfour; }

    // Read by the hosts and the tests.
    int getRowCount() const { return rowCount; }
    int getRowHeight() const { return rowHeight; }
    const QVector<ShowData>& getRows() const { return rows; }
    // Deals arrive at the push rate; the rows are asked again at most once an interval.
    RefreshPacer* reloadPacer() const { return reloads; }

signals:
    void doubleClicked(DEAL_TYPE type);
    void sigDealStock(const QString& code, int exchange, DEAL_TYPE type);
    void sigReload(int start, int count, bool fullScreen);
    void sigResub();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void slotDealReceived(const QVector<ShowData>& delivered);
    void reloadData();

private:
    void drawGrid(QPainter& painter, int columnWidth);
    void drawCell(QPainter& painter, const QRect& cell, int index);
    bool isIndexValid(int index) const { return index < rows.size(); }

    int timeWidth = 0;
    int rowHeight = 0;
    int rowCount = 0;
    int columnCount = 0;
    bool isfour = true;
    bool usHidden = false;
    DealDetailChannel* channel = nullptr;
    QThread* thread = nullptr;
    QFont font;
    // The cells' laid-out texts, in `font`.
    std::unique_ptr<DealTextCache> texts;
    QVector<ShowData> rows;
    // One page request at a time: pushes that arrive while it is answered ask for one more.
    bool requestPending = false;
    bool reloadAgain = false;
    // The request in flight was made for the stock before the last subStock.
    bool staleAnswer = false;
    RefreshPacer* reloads = nullptr;
};
