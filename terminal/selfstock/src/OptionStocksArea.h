#pragma once

#include "OptionStockNodeItem.h"

#include <SarvikBLL/StockSearch.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class OptionMenu;
class QAction;
struct OptionAreaStyle;
namespace Market {
namespace QuoteDef {
struct NewSmallBasic;
}
} // namespace Market

// The body of the watch list: one painted row per stock of the shown group, stacked in the
// order of the order list (the order list is the truth: a row's number is always its index
// there). Takes pushed prices from any thread (data only, under the main lock) and repaints the
// changed rows on view in batches on the GUI thread; sorts, pages, selects, drags and offers
// the row menu. Everything not marked otherwise: GUI thread.
class OptionStocksArea : public QWidget {
    Q_OBJECT
public:
    explicit OptionStocksArea(bool unused = false, QWidget* parent = nullptr);
    ~OptionStocksArea() override;

    void initData(const QList<StockSearch>& stocks);
    void reloadData();
    void insertStock(const StockSearch& stock, int row, bool shift);
    void deleteStock(const QString& code, int exchange, bool shift);
    void setStockOrderNum(const QString& code, int exchange, int row, int& previousRow);
    // A new order as one permutation: the listed keys that have rows, in the listed order,
    // then the other rows in their old order. Nothing while sorted. Returns the moves made
    // ("key_old>new;" each).
    QString applyOrder(const QStringList& keys);

    // Any thread.
    void updateSnapshot(const Market::QuoteDef::NewSmallBasic& record, int precision);
    bool hasChangedRows() const;
    void setPower();
    void setUsTradeState(int state);
    QList<StockSearch> stocksOnView() const;
    void matchOrderList(int top);
    void setSortState(int column, int type);

    void updateItem();
    void setVisibleRange(int top);
    void scrollTo(int top);
    void matchMovePage(int row);
    void adjustPage();
    void resizeArea(int width, int height);
    void ReSetSize();
    void setRowHeight(int logicalPixels);
    void setColumnWidths(const QMap<int, int>& widths);
    void applySort();
    void checkSortTimer();
    bool setSelectStock(const QString& code, int exchange);
    void backToTop();
    void setNeedTrade(bool needTrade) { m_needTrade = needTrade; }
    void setAllGroup(bool all) { m_allGroup = all; }

    // For the page and the tests.
    int rowHeight() const { return m_rowHeight; }
    int rowCount() const;
    int visibleTop() const { return m_visibleStartNum; }
    int visibleBottom() const { return m_visibleBottom; }
    int rowsPerPage() const { return m_rowsPerPage; }
    bool isSorted() const;
    QStringList orderList() const;
    QStringList savedOrder() const;
    OptionStockNodeItem* item(const QString& key) const;
    OptionStockNodeItem* itemAt(int row) const;
    OptionStockNodeItem* currentItem() const { return m_currentItem; }
    OptionStockNodeItem* dragItem() const { return m_pDragItem; }
    OptionMenu* menu() const { return m_menu; }
    QAction* tradeAction() const { return m_tradeAction; }
    QAction* topAction() const { return m_topAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* stockAction() const { return m_stockAction; }
    const OptionAreaStyle& style() const { return *m_style; }
    void setResortInterval(int ms) { m_resortTimer.setInterval(ms); }
    bool resortTimerActive() const { return m_resortTimer.isActive(); }
    // Checks the order invariant; the text says what is wrong, empty when all holds.
    QString checkInvariant() const;
    // Shows the row menu's entries for the current row; false without one.
    bool prepareMenu();

    static QString makeKey(const QString& code, int exchange);

signals:
    void sigStockClicked(QString& _code, int& _exchange);
    void sigCommitStocksOrder(QStringList _list);
    void sigDelOptionStocks(QString& _code, int& _exchange);
    void sigTradeOptionStocks(QString& _code, int& _exchange);
    void sigMovePage(int _type);
    void sigResetDefOrder();
    void sigOperateUi(OptionStockNodeItem* _itemNode, int _row);
    void sigTopStock(QString strCode, int exchange);
    void sigDoubleClickedStock(QString strCode, int exchange);
    void sigDragStock(QString strDragCode, int exchangeDrag, QString strCode, int exchange, int dragType);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class OptionStocksAreaTestAccess;

    void initMenu();
    // Under the main lock.
    void createItem(const StockSearch& stock, int index);
    void placeItem(OptionStockNodeItem* row, int index);
    void renumberLocked();
    void adjustHeight();
    void updateScrollState(int rows);
    void clearData();
    void matchOrderListLocked(int top);
    void setSortStateLocked(int column, int type);
    void permuteOrderLocked();
    void checkInvariantInDebug() const;
    void forgetItem(OptionStockNodeItem* row);
    void emitClicked(OptionStockNodeItem* row);
    void resort();

    void slotItemState(OptionStockNodeItem* row, OptionItemState state, bool sendStock);
    void selectItem(OptionStockNodeItem* row, bool sendStock);
    void setCurrentItem(OptionStockNodeItem* row);
    void moveSelection(int step);
    void selectRow(int row);
    void itemDragMove(QPoint& pos);
    void moveDragMark(int row);
    void dropDragItem(const QPoint& pos);
    void moveCurrentTo(int target);
    void slotShowMenu(const QPoint& pos);
    void slotTopTriggered(bool checked);
    void slotDeleteTriggered(bool checked);
    void slotTradeTriggered(bool checked);
    void slotStockTriggered(bool checked);

    mutable std::mutex m_mainLock;
    QMap<QString, OptionStockNodeItem*> m_mapItems;
    // The push path's look-up by "code:exchange" without building a QString.
    std::unordered_map<std::string, OptionStockNodeItem*> m_fastItems;
    // The same rows for the sort, whose 500 look-ups a QMap makes the larger part of a re-sort.
    QHash<QString, OptionStockNodeItem*> m_hashItems;
    mutable std::mutex m_changedLock;
    QMap<QString, OptionStockNodeItem*> m_changedRows;
    QList<QString> m_orderList;
    // The rows in the order list's order, for the sort; empty whenever the list changed
    // otherwise (rebuilt by the next sort).
    std::vector<OptionStockNodeItem*> m_orderRows;
    std::vector<std::pair<double, int>> m_sortValues;
    std::vector<int> m_sortPerm;
    std::vector<char> m_permDone;
    QList<QString> m_savedOrder;
    QList<StockSearch> m_rowsOnView;
    OptionAreaStyle* m_style = nullptr;
    OptionStockNodeItem* m_hoverItem = nullptr;
    OptionStockNodeItem* m_currentItem = nullptr;
    OptionStockNodeItem* m_pDragItem = nullptr;
    QString m_hoverKey, m_currentKey;
    OptionMenu* m_menu = nullptr;
    QAction* m_tradeAction = nullptr;
    QAction* m_topAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_stockAction = nullptr;
    int m_rowHeight = 50;
    bool m_scrollShown = false;
    int m_visibleStartNum = 0;
    int m_visibleBottom = 0;
    int m_rowsPerPage = 0;
    bool m_sorted = false;
    int m_scrollDirection = 0;
    int m_sortColumn = 0;
    int m_sortType = -1;
    QTimer m_resortTimer;
    std::mutex m_dirtyLock;
    bool m_dirty = false;
    bool m_allGroup = true;
    bool m_needTrade = false;
    bool m_lastSelectionSent = false;
    int m_clickedEmits = 0;
};
