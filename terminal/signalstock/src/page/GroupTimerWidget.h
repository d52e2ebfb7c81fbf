#pragma once

#include <SarvikBLL/BaseWidget.h>

#include <array>

class QAction;
class QMenu;
class TimerMainWidget;

// Four time-share charts in a 2 x 2 grid. One is active: it carries the blue frame, keeps its
// stock subscribed and takes the stock chosen anywhere in the terminal while following is on.
// GUI thread.
class GroupTimerWidget : public BaseWidget {
    Q_OBJECT
public:
    explicit GroupTimerWidget(QWidget* parent = nullptr);
    ~GroupTimerWidget() override;

    void setStock(const StockSearch& stock);
    void clearActive();
    // A stock typed into the window itself: the active chart shows it, following or not.
    void showInActiveChart(const StockSearch& stock);

    TimerMainWidget* chart(int i) const { return charts.at(std::size_t(i)); }
    bool following() const { return followSelection; }
    QAction* followMenuAction() const { return followAction; }
    QMenu* openMenu() const { return menu; }

protected:
    void ReceiveStockMessage(StockSearch e) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initMenu();

    std::array<TimerMainWidget*, 4> charts{};
    bool followSelection = true;
    int hiddenActive = -1;  // the chart that was active when the window hid
    QMenu* menu = nullptr;
    QAction* followAction = nullptr;
};
