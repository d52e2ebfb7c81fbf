#pragma once

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikChartLib/BaseStyleWidget.h>
#include <SarvikCommon/OptionMarket.h>

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <vector>

class EmOptionWidget;
class QComboBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QTimer;
class StockSearch;
class TableHeader;

// The option chain of the selected US underlying for one expiry: calls on the left, strikes in
// the middle, puts on the right, one row per strike, with the expiry box above the headers.
// It asks the news area for the chain and for live quotes of the rows on view. GUI thread;
// the data and quote slots receive queued calls from the news channel's thread.
class UsOptionWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    UsOptionWidget();
    ~UsOptionWidget() override;

    void layoutPanel(int width, int height);
    void reLoaddpi();

    void setStock(const StockSearch& stock);
    void setCheck(int kind);

    // The underlying of an option code: the text before "@", or the root of a listed symbol
    // (root, yymmdd, C or P, eight strike digits, as the chain names its rows); empty for any
    // other code. Any thread.
    static QString underlyingOf(const QString& code);
    // The expiry of a listed option symbol as the expiry box writes it ("yyyy/MM/dd"); empty
    // for any other code. Any thread.
    static QString expiryOf(const QString& code);
    void loadExpiryDates();
    void clearChain();
    void closeChain();
    void countShowRows();
    void updateShowRows();

    // Seams for the tests: today's date of the expiry default, and the timers' intervals.
    void setTodaySource(std::function<QDate()> source) { today = std::move(source); }
    void setIntervals(int scrollSettleMs, int flashMs);

    // Read by the news area and the tests.
    EmOptionWidget* getCallRows() const { return callRows; }
    EmOptionWidget* getStrikeRows() const { return strikeRows; }
    EmOptionWidget* getPutRows() const { return putRows; }
    TableHeader* getLeftHeader() const { return leftHeader; }
    TableHeader* getStrikeHeader() const { return strikeHeader; }
    TableHeader* getRightHeader() const { return rightHeader; }
    QScrollArea* getCallArea() const { return callArea; }
    QScrollArea* getStrikeArea() const { return strikeArea; }
    QScrollArea* getPutArea() const { return putArea; }
    QScrollArea* getLeftHeaderArea() const { return leftHeaderArea; }
    QScrollArea* getRightHeaderArea() const { return rightHeaderArea; }
    QComboBox* getExpiryCombo() const { return expiryCombo; }
    QLabel* getPowerLabel() const { return powerLabel; }
    QTimer* getRefreshTimer() const { return refreshTimer; }
    QString getUnderlyingCode() const { return underlyingCode; }
    int getRowCount() const { return rowCount; }
    int getRowHeight() const { return rowHeight; }
    int getFirstShowRow() const { return firstShowRow; }
    int getShowRowCount() const { return showRowCount; }
    int getAtmRow() const { return atmRow; }
    bool isDataReady() const { return dataReady; }
    int getOptionSide() const { return optionSide; }
    void setFirstShowRow(int row) { firstShowRow = row; }

public slots:
    void slotSupport(int supportOption, int isOption, const QString& code);
    void setLastPrice(double price);
    // The chain as the news channel answers it; the underlying and the expiry are read from
    // the records.
    void slotOptionData(const QList<OptionMarket>& calls, const QList<OptionMarket>& puts);
    // The chain with the request it answers (underlying and expiry text as asked).
    void slotOptionAnswer(const QString& code, const QString& expiry, const QList<OptionMarket>& calls,
                          const QList<OptionMarket>& puts);
    void slotOptionQuote(const QList<RTdata>& quotes);
    void slotScrollTimer();

signals:
    void sigIshide(bool hide);
    void sigDMclicked(const StockSearch& option);
    void sigSubMarket(const std::vector<Market::Quote::InstrumentKey>& keys);
    void sigUnsubMarket();
    void sigAppData(const QString& code, const QString& expiry);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void buildChain(const QList<OptionMarket>& calls, const QList<OptionMarket>& puts);
    void requestChain(const QString& expiry);
    void scrollToMoney();
    void applyLabelStyles(int fontSize);
    void onCallClicked(int row);
    void onPutClicked(int row);
    void onStrikeClicked(int row);
    void onStrikeDoubleClicked(int row);
    void onVerticalScroll(int value);
    void onCallHorizontal(int value);
    void onPutHorizontal(int value);
    void onExpiryChanged(const QString& text);

    TableHeader* leftHeader = nullptr;
    TableHeader* strikeHeader = nullptr;
    TableHeader* rightHeader = nullptr;
    EmOptionWidget* callRows = nullptr;
    EmOptionWidget* strikeRows = nullptr;
    EmOptionWidget* putRows = nullptr;
    QScrollArea* leftHeaderArea = nullptr;
    QScrollArea* rightHeaderArea = nullptr;
    QScrollArea* callArea = nullptr;
    QScrollArea* strikeArea = nullptr;
    QScrollArea* putArea = nullptr;
    QTimer* refreshTimer = nullptr;
    QGridLayout* grid = nullptr;
    QString underlyingCode;
    int rowCount = 0;
    int rowHeight = 0;
    int firstShowRow = 0;
    int showRowCount = 0;
    int timerRow = 0;
    int checkKind = 0;
    int supportOption = 0;
    int isOption = 0;
    int atmRow = 0;
    double lastPrice = 0;
    bool shown = false;
    bool fromOptionCode = false;
    bool dataReady = false;
    QLabel* powerLabel = nullptr;
    QLabel* callLabel = nullptr;
    QLabel* putLabel = nullptr;
    QComboBox* expiryCombo = nullptr;
    QString currentExpiry;
    // The expiry of the option the page opened, preferred over the default when it is listed.
    QString optionExpiry;
    bool fillingCombo = false;

    // The side holding the selection (-1 calls, 1 puts); this panel's own, read by its rows.
    int optionSide = -1;
    // The request the next answer must belong to; others are dropped.
    bool awaitingChain = false;
    QString requestedCode;
    QString requestedExpiry;
    std::function<QDate()> today;
    int settleMs = 300;
};

