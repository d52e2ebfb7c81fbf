#pragma once

#include "bottom/BottomTimings.h"

#include <SarvikBLL/NavigationStruct.h>
#include <SarvikBLL/TradeOverInfoData.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class BargainMessage;
class BottomFeed;
class BottomWidget;
class FramelessHelper;
class MainContent;
class MenuToolWidget;
class MenuWidget;
class SarvikAppTrading;
class SarvikSignalStock;
class SuspensionMessageBox;
class TitleWidget;

// The terminal's one main window, frameless: title bar, left menu bar with the navigation
// menu, the content area with the three frame pages, the bottom bar, the tool pop-up, the
// server-status notice and the fill notice. It relays data-layer events (quote service
// status, quote rights, trade fills) and screen DPI changes to the GUI thread, restores its
// geometry, and ends or restarts the program through onReboot. GUI thread, except the relay
// entry points the data layer calls.
class SarvikSolution : public QMainWindow {
    Q_OBJECT
public:
    // The smallest window at which every page still works, and the rim around the content
    // where the window's edges and corners are dragged.
    static constexpr int kMinimumWidth = 1000;
    static constexpr int kMinimumHeight = 600;
    static constexpr int kResizeRim = 4;

    // What the window takes from outside. The two jobs run at construction on their own
    // threads (index members, US order conditions); the window joins both before it is
    // destroyed. Empty ini paths mean those of SettingSingleton (current user, positions).
    struct Options {
        std::function<void()> indexMembers;
        std::function<void()> usConditions;
        QString currentUserIni;
        QString positionIni;
        // The bottom bar's market data and web services (null: the centre's) and intervals.
        std::shared_ptr<BottomFeed> bottomFeed;
        BottomTimings bottomTimings;
        // The start page is built with the window; the others after the window's first
        // paint, one per turn of the event loop, or at once when something needs them first
        // (the program's window: its build stays a short stall). Off: all three with the window.
        bool pagesLater = false;
        // The screen area the window may cover (null: its screen's available geometry).
        std::function<QRect()> screenArea;
        static Options standard();
    };

    explicit SarvikSolution(QWidget* parent = nullptr, Options options = Options::standard());
    ~SarvikSolution() override;

    void LoadSettings();
    void onMaxSize();
    // Saves the panel sizes, marks the switch of user and ends the event loop with `code`
    // (100 and 101 make main start the program again).
    void onReboot(int code);

    // Page switch on a navigation entry.
    void onCurrentMenu(NavigationStruct entry);
    // Entered on data-layer threads; they touch no widget.
    void relayServiceStatus(MsgServiceStatus& status);
    void relayPowerChange(int command);
    // GUI thread.
    void applyPowerChange(int command);
    void onTradeOver(const TradeOverInfoData& fill);
    void onScreenDpiChanged(qreal dpi, int screenIndex);
    // The quote pages (market, single stock) shown grey while the quote link is lost, so
    // that their last prices read as old; in colour again when it is back.
    void showQuotesStale(bool stale);

    // Where notices appear: the bottom-right corner of the available area of the window's
    // screen, 35 px higher when the window covers the whole width.
    QPoint noticePoint() const;
    // Where the fill notice opens: inside the window, above the bottom bar, left of where the
    // bar's line list opens.
    QPoint fillNoticePoint() const;

    TitleWidget* titleWidget() const { return m_titleWidget; }
    MenuWidget* menuWidget() const { return m_menuWidget; }
    MenuToolWidget* menuToolWidget() const { return m_menuToolWidget; }
    BottomWidget* bottomWidget() const { return m_bottomWidget; }
    SuspensionMessageBox* suspensionBox() const { return m_suspensionBox.get(); }
    BargainMessage* bargainMessage() const { return m_bargainMessage.get(); }
    MainContent* mainContent() const { return m_mainContent; }
    // The pages, built first when they are not yet (null once the window is going).
    SarvikAppTrading* tradingPage();
    SarvikSignalStock* singleStockPage();
    // The trading page's default layout, asked for from the title bar or the settings window;
    // a notice says it was done, or why not.
    void restoreTradingLayout();
    QWidget* page(int moduleId);
    // The pages still to be built, by module id.
    const std::vector<int>& pagesToBuild() const { return m_pagesToBuild; }
    int currentScreen() const { return m_currentScreen; }

signals:
    void sigStates(MsgServiceStatus status, QPoint point);
    void sigBargain(QPoint point, TradeOverInfoData fill);
    void sigSounds();
    void sigPowerChange(int command);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ByModuleId {
        bool operator()(const NavigationStruct& a, const NavigationStruct& b) const { return a.moduleId < b.moduleId; }
    };
    struct DataLayerLink;
    struct HeldMessage;

    void createPages(bool later);
    QWidget* builtPage(int moduleId) const;
    QWidget* buildPage(int moduleId, std::vector<HeldMessage>* missed = nullptr);
    void deliverHeld(QWidget* page, const std::vector<HeldMessage>& messages);
    void queueNextPage();
    void buildNextPage();
    void holdFrameMessages();
    void releaseFrameMessages();
    void connectDataLayer();
    void disconnectDataLayer();
    void applyMaximizeState();
    // The window's own rim, for dragging its edges, unless it covers its screen's area.
    void applyRim();
    QRect availableArea() const;
    int screenIndex() const;

    std::unique_ptr<SuspensionMessageBox> m_suspensionBox;
    std::unique_ptr<BargainMessage> m_bargainMessage;
    std::shared_ptr<DataLayerLink> m_dataLayer;
    FramelessHelper* m_framelessHelper = nullptr;
    MenuToolWidget* m_menuToolWidget = nullptr;
    TitleWidget* m_titleWidget = nullptr;
    MenuWidget* m_menuWidget = nullptr;
    BottomWidget* m_bottomWidget = nullptr;
    MainContent* m_mainContent = nullptr;
    std::map<NavigationStruct, std::shared_ptr<QWidget>, ByModuleId> m_pages;
    SarvikAppTrading* m_tradingPage = nullptr;
    SarvikSignalStock* m_singleStockPage = nullptr;
    int m_startPage = 2;
    bool m_nextPageQueued = false;
    bool m_usTradeStateChanged = false;
    std::vector<int> m_pagesToBuild;
    // The hub's messages while pages are still to be built, handed to each page as it is built.
    std::vector<HeldMessage> m_heldMessages;
    QMetaObject::Connection m_heldStocks;
    QMetaObject::Connection m_heldSimple;
    int m_currentScreen = 0;
    QString m_currentUserIni;
    QString m_positionIni;
    std::function<QRect()> m_screenArea;
    std::thread m_indexMembersThread;
    std::thread m_usConditionsThread;
};
