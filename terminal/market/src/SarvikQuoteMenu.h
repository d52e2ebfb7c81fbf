#pragma once

#include "TierItem.h"

#include <SarvikBLL/MarketTypes.h>
#include <SarvikChartLib/BaseStyleWidget.h>

#include <boost/signals2/connection.hpp>

#include <QIcon>
#include <QList>
#include <QMap>

#include <functional>
#include <memory>
#include <mutex>

class FirstTierWidget;
class HoverTierWidget;
class IQuoteDataCenter;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SecondTierWidget;
class ThirdTierWidget;

// The two-row menu of the market page: markets (and the watch list) above, the blocks of the
// current market below, with the sub-block and overflow popups. GUI thread.
class SarvikQuoteMenu : public BaseStyleWidget {
    Q_OBJECT
public:
    using TreeSource = std::function<BlockItemPtr()>;
    // `tree` gives the block tree's root (the market data centre's by default); `centre`
    // raises the basic-information refresh (may be null).
    explicit SarvikQuoteMenu(QWidget* parent = nullptr, TreeSource tree = TreeSource(),
                             IQuoteDataCenter* centre = nullptr);
    ~SarvikQuoteMenu() override;

    void sendCurrentBlock(bool flag);
    void reLoaddpi();
    void setBtnState(bool expanded);
    void basicChanged(int exchange);

    // State, for the page and the tests.
    int currentMarket() const { return marketIndex; }
    int currentBlock() const { return blockIndex; }
    int currentSubBlock() const { return subBlockIndex; }
    int overflowStart() const { return overflowFrom; }
    int watchExchange() const { return selfExchange; }
    const QList<TierItem>& marketItems() const { return markets; }
    const QList<SecondTierItem>& blockItems() const { return blocks; }
    QList<FirstTierWidget*> firstTierButtons() const { return firstButtons; }
    QList<SecondTierWidget*> rowButtons() const { return secondButtons; }
    const QMap<int, SecondTierWidget*>& overflowButtons() const { return overflow; }
    QLabel* overflowArrow() const { return arrow; }
    QPushButton* sidePanelButton() const { return sideButton; }
    ThirdTierWidget* thirdTierPopup() const { return thirdTier; }
    HoverTierWidget* overflowPopup() const { return hoverTier; }
    bool sidePanelState() const { return sideState; }
    void relayoutSecondTier();

    // What the handlers do on a press (the tests call them as the buttons and popups do).
    void onFirstTierPressed(const QString& name);
    void onSecondTierPressed(const QString& name);
    void onSecondTierDropDown(const QString& name);
    void onThirdTierPressed(const QString& name, int position, int blockPosition);
    void onHoverChanged(bool leaf, const QString& name);

signals:
    void sigBlockChanged(QString path, BlockItemPtr block, bool byChoice);
    void sigBtnClicked(bool expanded);
    void sigSelfpress(Market::Quote::Exchange exchange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void initTiers();
    void rebuildMarkets(const BlockItemPtr& root);
    void buildSecondTier(int market, bool chooseDefaults);
    void buildFirstTierWidgets();
    void buildSecondTierWidgets();
    void clearSecondRow();
    void setSecondTierPressed(int position, bool on);
    void setSecondTierText(const QString& name);
    void clearThirdTierSelection();
    void onBtnClicked();
    int findBlock(const QString& name) const;
    static int exchangeOfGroupPosition(int position);
    static int positionOfExchange(int exchange);

    struct Gate {
        std::mutex mutex;
        bool open = true;
    };

    TreeSource treeSource;
    QList<TierItem> markets;
    QList<SecondTierItem> blocks;
    QMap<int, SecondTierWidget*> overflow;
    QList<FirstTierWidget*> firstButtons;
    QList<SecondTierWidget*> secondButtons;
    QHBoxLayout* firstLayout = nullptr;
    QHBoxLayout* secondLayout = nullptr;
    QPushButton* sideButton = nullptr;
    QLabel* arrow = nullptr;
    QWidget* secondRow = nullptr;
    ThirdTierWidget* thirdTier = nullptr;
    HoverTierWidget* hoverTier = nullptr;
    QIcon plainIcon;
    QIcon turnedIcon;
    int selfExchange = 0;
    int marketIndex = 1;
    int blockIndex = 0;
    int subBlockIndex = 0;
    int overflowFrom = -1;
    bool sideState = true;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    boost::signals2::scoped_connection basicConnection;
};
