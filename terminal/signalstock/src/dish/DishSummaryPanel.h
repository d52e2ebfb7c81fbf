#pragma once

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/SummaryItem.h>

#include <QFont>
#include <QFrame>
#include <QList>
#include <QDesktopServices>
#include <QPair>
#include <QUrl>

#include <functional>

class CalendarWidget;
class DishTitlePanel;
class OptionStockCache;
class QPushButton;
class StockDataCenter;
struct DishDispData;

// The top of the order book: the title, the event calendar and a two-column grid of quote
// figures whose labels follow the instrument's kind and exchange. GUI thread.
class DishSummaryPanel : public QFrame {
    Q_OBJECT
public:
    explicit DishSummaryPanel(OptionStockCache* watchList = nullptr, StockDataCenter* centre = nullptr);

    void setStock(const StockSearch& stock, bool hasPower, const QList<QPair<QString, QString>>& calendar,
                  bool lendingFlag);
    void setData(const DishDispData& data, bool updateTitle);
    void reLoaddpi();
    void relayout();
    void toggleExpand();

    const QList<SummaryItem>& shownItems() const { return items; }
    bool isExpanded() const { return expanded; }
    DishTitlePanel* title() const { return titlePanel; }
    CalendarWidget* calendar() const { return calendarStrip; }
    QPushButton* tipButton() const { return tip; }
    QPushButton* expandButton() const { return expand; }

    // Opens the delta page; only web addresses are handed to the desktop.
    static bool openDeltaPage(const QString& address,
                              const std::function<bool(const QUrl&)>& open = &QDesktopServices::openUrl);

signals:
    void sigSetheight(bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* tip = nullptr;
    DishTitlePanel* titlePanel = nullptr;
    CalendarWidget* calendarStrip = nullptr;
    QPushButton* expand = nullptr;
    QList<SummaryItem> items;
    int labelWidth = 100;
    int itemHeight = 0;
    int gap = 15;
    int visibleCount = 6;
    bool expanded = false;
    QFont textFont;
};
