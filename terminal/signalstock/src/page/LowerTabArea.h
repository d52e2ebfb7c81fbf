#pragma once

// The lower tab area of the chart area (news, fund flow, correlated stocks, warrants and the
// option chain) and its tab strip. Until the news area lands this is a small stand-in with
// the same operations, signals and object names; the chart area reaches both only through
// the two names and the factory below, so the real area goes in here alone.

#include <SarvikBLL/StockSearch.h>

#include <QStackedWidget>

class KLineWidget;
class QListView;
class QPushButton;
class UsOptionWidget;

// Stand-in lower area: holds the option chain panel as its only page.
class LowerNewsArea : public QStackedWidget {
    Q_OBJECT
public:
    LowerNewsArea();
    ~LowerNewsArea() override;

    void setStock(const StockSearch& stock);
    void setCheck(int kind);
    void reLoaddpi();
    UsOptionWidget* getUsOptionWidget() const { return optionChain; }

signals:
    void sigIshide(bool hide);
    void sigOpishide(bool hide);
    void sigMouclick(StockSearch stock);

private:
    UsOptionWidget* optionChain;
    StockSearch stock;
};

// Stand-in tab strip: the tab list, the F10 button and the area's shrink button.
class LowerNewsTabs : public QWidget {
    Q_OBJECT
public:
    explicit LowerNewsTabs(KLineWidget* owner);

    int getSelectItem() const { return 0; }
    QPushButton* f10Button() const { return f10Btn; }
    QPushButton* shrinkButton() const { return shrinkBtn; }
    QListView* tabList() const { return tabs; }

public slots:
    void slotIshide(bool) {}
    void slotOpishide(bool) {}

signals:
    void sigF10();
    void sendShowOrHide(bool isShow);
    void selectNewsChanged(int kind);

private:
    QListView* tabs;
    QPushButton* f10Btn;
    QPushButton* shrinkBtn;
};

using NewsArea = LowerNewsArea;
using NewsTabs = LowerNewsTabs;

struct LowerTabArea {
    NewsArea* area = nullptr;
    NewsTabs* tabs = nullptr;
};

// Both parts without parent: the chart area's splitter adopts them.
LowerTabArea createLowerTabArea(KLineWidget* owner);
