#pragma once

#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/StockSearch.h>

#include <SarvikChartLib/BaseStyleWidget.h>

#include <memory>

class CustomListView;
class CustomToggle;
class GroupTimerWindow;
class KLineTitleListModel;
class QModelIndex;
class QPushButton;

// The bar above the single-stock charts: watch-list button, the stock's code and name, the
// chart periods, the four-chart window button and the order-book button. GUI thread.
class KLineTitle : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit KLineTitle(QWidget* parent = nullptr);
    ~KLineTitle() override;

    void setStock(const StockSearch& stock);
    KLineType getKLineType() const { return currentType; }

    QPushButton* rightShrinkButton() const { return rightBtn; }
    QPushButton* groupButton() const { return groupBtn; }
    QPushButton* leftShrinkButton() const { return leftBtn; }
    CustomToggle* stockToggle() const { return toggle; }
    CustomListView* periodRow() const { return periods; }
    KLineTitleListModel* periodModel() const { return model; }
    GroupTimerWindow* groupWindow() const { return groupTimer.get(); }
    const StockSearch& stock() const { return current; }

signals:
    void sendShowOrHide(bool checked = false);
    void sigLeftShowOrHide(bool checked = false);
    void klineTypeChanged(KLineType klineType);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadData();
    void onPeriodChanged(const QModelIndex& current, const QModelIndex& previous);
    void openGroupWindow();

    QPushButton* rightBtn;
    QPushButton* groupBtn;
    QPushButton* leftBtn;
    CustomToggle* toggle;
    CustomListView* periods;
    KLineTitleListModel* model;
    StockSearch current;
    KLineType currentType;
    std::unique_ptr<GroupTimerWindow> groupTimer;
};
