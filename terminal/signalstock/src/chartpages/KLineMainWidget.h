#pragma once

#include "TargetListModel.h"

#include <SarvikSignalStock/KLineType.h>

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TargetArgCache.h>

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/IClear.h>
#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/TargetRecords.h>
#include <KLineViewKit/NewsRecords.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <boost/signals2/connection.hpp>

class HistoryTimerWindow;
class InformationPanal;
class KLineMainController;
class KLinePanal;
class KLineTitleStockRightWidget;
class QAction;
class QActionGroup;
class QSplitter;
class RefreshPacer;
class TargetPannal;
class TargetWidget;
class TimeThumb;

// The K-line page of the single-stock chart area: the candlestick chart with its overlay
// indicator, two indicator sub-charts, the news strip and the navigator, fed by one
// controller. GUI thread.
class KLineMainWidget : public QWidget, public IClear {
    Q_OBJECT
public:
    explicit KLineMainWidget(QWidget* parent = nullptr);
    ~KLineMainWidget() override;

    void setStock(const StockSearch& selection);
    void setActivate(bool on);
    void setKLineType(KLineType type);
    void setStockRight(int right);
    void clearUI() override;
    void openHistoryTimer(const QDateTime& day);

    // Parts, for the tests and the chart area.
    KLineMainController* dataController() const { return controller; }
    KLinePanal* chartPanel() const { return klinePanel; }
    TimeThumb* navigatorStrip() const { return navigator; }
    InformationPanal* newsStrip() const { return newsPanel; }
    KLineTitleStockRightWidget* title() const { return titleBar; }
    TargetPannal* firstSub() const { return firstSubChart; }
    TargetPannal* secondSub() const { return secondSubChart; }
    TargetWidget* selector() const { return targetSelector; }
    // What paces the live bars onto the chart.
    RefreshPacer* liveBarPacer() const { return liveBars; }
    HistoryTimerWindow* historyTimerWindow() const { return historyWindow; }
    // The notice drawn over the chart (beta build, missing quote right), as the last stock set it.
    const QString& prompt() const { return shownPrompt; }
    // Tests: the application version text the notice is chosen by (null: the build's own).
    void setVersionText(const QString& version) { versionText = version; }
    QWidget* parameterWindow() const { return argsWindow; }
    int overlayType() const { return mainTargetType; }
    int shownStockRight() const { return stockRight; }
    bool crossHair() const { return crossOn; }
    bool newsShown() const { return newsVisible; }
    QAction* clearOverlayAction() const { return clearMainAction; }
    QAction* noSubChartAction() const { return noSubAction; }
    QAction* oneSubChartAction() const { return oneSubAction; }
    QAction* twoSubChartsAction() const { return twoSubAction; }
    QAction* newsMarkersAction() const { return newsAction; }
    QAction* stockRightAction(int mode) const;
    // The menu while it is open (tests pick its entries).
    QMenu* openMenu() const { return contextMenu; }

    // The addresses a news marker may open: absolute http or https with a host.
    static bool isOpenableLink(const QString& text, QUrl* url = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void onVisibleWindow(const QDateTime& start, int count);
    void onWindowComputed(const ThreadDrawCompalteArge& arg);
    void onNewsChanged(const QString& key);
    void openNewsLink(const QList<InformationNewsData>& list, const InformationNewsData& chosen);
    void onTargetChosen(targetModel model);
    void openSubChartArgsWindow(TargetTypeEnum type);

private:
    void createActions();
    void onStockRightChanged(int mode);
    void saveStockRight(int mode);
    // The sub-charts shown and their indicators, kept in the user's settings so that they
    // come back at the next start (a language change restarts the terminal).
    void saveSubCharts();
    void restoreSubCharts();
    void onPowerChanged(int command);
    void endDrag();
    void checkRightAction(int mode);

    void updateMainTarget();
    void updateSubChart(TargetPannal* sub);
    void addPendingBarTimes();
    void dropPendingBarTimes();
    void onSubChartClosed(TargetPannal* closed, TargetPannal* other);
    void onSubChartClicked(TargetPannal* clicked, TargetPannal* other);
    void openMainArgsWindow();
    void clearMainTarget();
    void showNoSubChart();
    void showOneSubChart();
    void showTwoSubCharts();
    void onSubChartArgsChanged(TargetTypeEnum type);
    void closeSubChart(TargetPannal* sub);
    void showFirstAlone();
    void replaceArgsWindow(QWidget* window);

    HistoryTimerWindow* historyWindow = nullptr;
    InformationPanal* newsPanel = nullptr;
    KLineMainController* controller = nullptr;
    bool crossOn = false;
    TimeThumb* navigator = nullptr;
    RefreshPacer* liveBars = nullptr;
    QList<QDateTime> pendingBarTimes;
    QString shownPrompt;
    QString versionText;
    KLinePanal* klinePanel = nullptr;
    KLineTitleStockRightWidget* titleBar = nullptr;
    TargetPannal* firstSubChart = nullptr;
    TargetPannal* secondSubChart = nullptr;
    int mainTargetType = 0;
    QString mainTargetName; // the group name of the overlay series given last
    TargetWidget* targetSelector = nullptr;
    bool newsVisible = true;
    QDateTime windowStart;
    int windowCount = 0;
    // The bars and series of the window, as last taken from the channel.
    QMap<QDateTime, KLineData> shownBars;
    QList<MapTargetData> shownMainSeries;
    QList<MapTargetData> shownSubSeries[2];
    // The bars were taken at a live-bar tick and the navigator's layout is still to follow.
    bool barsTakenAtTick = false;
    QWidget* argsWindow = nullptr;
    QPointer<QMenu> contextMenu;
    QMenu* subChartMenu = nullptr;
    QAction* clearMainAction = nullptr;
    QAction* noSubAction = nullptr;
    QAction* oneSubAction = nullptr;
    QAction* twoSubAction = nullptr;
    QActionGroup* subChartGroup = nullptr;
    QAction* newsAction = nullptr;
    QAction* addWatchAction = nullptr;
    QAction* removeWatchAction = nullptr;
    QMenu* stockRightMenu = nullptr;
    QActionGroup* stockRightGroup = nullptr;
    int stockRight = -1;
    QAction* rightNoneAction = nullptr;
    QAction* rightForwardAction = nullptr;
    QAction* rightBackwardAction = nullptr;
    StockSearch stock;
    bool active = false;
    bool dragging = false;
    bool restoringSubCharts = false;  // the saved sub-charts are being put back: nothing to save
    QSplitter* splitter = nullptr;
    boost::signals2::scoped_connection powerConnection;
};
