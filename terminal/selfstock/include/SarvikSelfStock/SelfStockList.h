#pragma once

#include <SarvikSelfStock/Export.h>

#include <SarvikBLL/StockSearch.h>
#include <SarvikChartLib/BaseStyleWidget.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class Border;
class CustomHeaderItem;
class MoveShrMag;
class OptionStocksArea;
class PRadioButton;
class QGridLayout;
class QLabel;
class SelfStockArea;
struct SelfStockLinks;
class SelfStockListTestAccess;
namespace Market {
namespace QuoteDef {
struct NewSmallBasic;
}
} // namespace Market

// The watch-list panel the single-stock and trading pages embed: four market groups, a
// sortable three-column header and painted rows with live prices for the rows on view.
// Lives on the GUI thread; its three market-data handlers run on the thread that raises them
// and touch only data (under the rows area's lock) before handing over to the GUI thread.
class SARVIKSELFSTOCK_API SelfStockList : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit SelfStockList(QWidget* parent = nullptr);
    ~SelfStockList() override;

    // GUI thread, all of them.
    void ReSetSize();
    void setTopState(bool top);
    void setMoveshr(bool movable, bool resizable);
    void setOptionTopCheck();
    void setNeedTrade(bool needTrade);
    void slotReceiveStockData(const StockSearch& stock);
    void usTradeStateChange(int state);

signals:
    void sigRaise(QWidget* panel);
    void sigUpdataWidgets();
    void sigReorderData();
    void sigSendStockData(StockSearch e);
    void sigTradeStock(QString& _code, int& _exchange);
    void sigListDoubleClickedStock(QString strCode, int exchange);
    void sigCheckSortTimer();
    void sigDeleteOption(QVector<StockSearch> listChange);
    void sigAddOption(QVector<StockSearch> listChange);
    void sigUpdateOptNum(QList<StockSearch> currList);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class SelfStockListTestAccess;

    void initBaseStyle();
    void initHeader();
    void initGroupbtn();
    void matchCurrentGroup();
    void setCurrentGroup(PRadioButton* button, bool save);
    void slotRbtnClicked();
    int groupIndex(const PRadioButton* button) const;
    void checkGroupType(QList<StockSearch>& out);
    bool matchGroupAndExchange(int exchange) const;
    void layoutButtons(int y, bool equal);
    void checkResize();

    void initList();
    void refreshListUi();
    void orderOptionStockList(const QList<StockSearch>& stocks);
    void orderRowsOnView();
    void getOptionStockList(std::vector<Market::QuoteDef::NewSmallBasic>& rows);
    void slotUpdataWidgets();
    void slotOptionStockChange(int type, const QVector<StockSearch>& stocks);
    void dealDelOptionStock(const QVector<StockSearch>& stocks);
    void dealInsertOptionStock(const QVector<StockSearch>& stocks);
    void checkOptionStockNode(const StockSearch& stock, int row);
    void syncRowNumChange(const QList<StockSearch>& stocks);
    void reloadOptionStock();
    void slotInitStockOver();
    void onDataRefresh(int cmdType);
    void dealUserPowerChange(int cmd);
    void slotOrderTypeChange(int state);
    void sortTask(int state);
    void reqNewList();
    void slotCheckSortTimer();
    void slotBarValueChange(int value);
    void slotPageTimeOut();
    void slotMovePage(int value);
    void resizeOptionWidget(const QSize& size);
    void slotStockClicked(QString& code, int& exchange);
    void slotDeleteTriggered(QString& code, int& exchange);
    void slotDelOptionStock(const QString& code, int exchange);
    void slotResetOrder();
    void slotOptionUpdate();

    int m_titleHeight = 0;
    Border* m_titleBorder = nullptr;
    MoveShrMag* m_mover = nullptr;
    QGridLayout* m_layout = nullptr;
    QColor m_frameColor;
    bool m_topState = false;
    bool m_shownOnce = false;
    QLabel* m_titleLabel = nullptr;
    OptionStocksArea* m_area = nullptr;
    SelfStockArea* m_scrollArea = nullptr;
    PRadioButton* m_groupButtons[4] = {nullptr, nullptr, nullptr, nullptr};
    PRadioButton* m_currentGroup = nullptr;
    std::mutex m_pushLock;
    QMap<QString, StockSearch> m_rowCache;
    QMap<int, int> m_columnWidths;
    CustomHeaderItem* m_headers[3] = {nullptr, nullptr, nullptr};
    CustomHeaderItem* m_sortedCell = nullptr;
    int m_scrollStep = 0;
    int m_thirdColumnWidth = 0;
    std::atomic<int> m_sortColumn{0};
    std::atomic<int> m_sortType{-1};
    QTimer m_pageTimer;
    std::atomic<bool> m_visible{false};
    StockSearch m_currentStock;

    // At most one queued row refresh is pending, whatever the push rate.
    std::atomic<bool> m_refreshQueued{false};
    // The queued refresh runs at the next tick of the hand-over grid, where the other views of
    // the pushed stocks (the positions beside the list, a header, a ticket) take the same push.
    QTimer m_gridTick;
    // Stocks whose removal is on its way to the web service.
    QSet<QString> m_deletePending;
    std::unique_ptr<SelfStockLinks> m_links;
};
