#pragma once

#include "MentStockChannel.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikCommon/HandlerGate.h>

#include <QStringList>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>

class Border;
class MentDelagate;
class MentModel;
class MentTableView;
class QThread;
class QTimer;

// The constituents of an index or sector with live prices, sortable locally or on the server;
// a double click opens a constituent. GUI thread; its channel runs on the panel's own thread.
class MentStockWidget : public QWidget {
    Q_OBJECT
public:
    // `centre` may be null (tests without the market data centre); `sort` replaces the web call.
    explicit MentStockWidget(StockDataCenter* centre, MentStockChannel::SortCall sort = {},
                             QWidget* parent = nullptr);
    MentStockWidget();
    ~MentStockWidget() override;

    void startRequest(const StockSearch& stock);
    void setStock(const StockSearch& stock);
    bool active = false;

    // Where the constituents come from (default: the stock search index).
    using MemberLookup = std::function<QList<MentStock>(int exchange, const QString& code)>;
    void setMemberLookup(MemberLookup lookup) { members = std::move(lookup); }
    // How long closing waits for the channel's thread (default 2 s); past it the thread and
    // channel end on their own once the sort request in flight returns.
    void setCloseWait(int milliseconds) { closeWaitMs = milliseconds; }

    MentTableView* tableView() const { return view; }
    MentModel* mentModel() const { return model; }
    MentStockChannel* mentChannel() const { return channel; }
    QTimer* settleTimer() const { return timer; }
    // Runs the scroll-settle step as the timer would.
    void slotTimeout();
    int visibleRowCount() const { return visibleRows; }
    int windowStart() const { return windowBegin; }
    int windowCount() const { return windowRows; }

signals:
    void sigStartSub(const MentRows& rows);
    void sigResub();
    void sigSort(const QVector<QString>& values, quint64 ticket);
    void sigMentClick(const StockSearch& stock);
    void sigfileIndex();
    // The panel showed or hid itself (members found or gone after the host's last look), so
    // the host lays its column out again.
    void sigVisibilityChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadMentStock();
    void receiveIndexLoaded();
    void slotUpdate(const MentChanges& changes);
    void slotDoubleClicked(const QModelIndex& index);
    void slotUnSub();
    void slotReSub();
    void slotSortSub();
    void slotSort(const QString& field);
    void slotScrollChanged(int value);
    void slotRtnSort(int start, const QStringList& codes, quint64 ticket);
    void reCountRows();
    void subVisibleRows();
    void endSubscription();

    StockDataCenter* centre = nullptr;
    MentStockChannel::SortCall sortCall;
    int closeWaitMs = 2000;
    MentTableView* view = nullptr;
    MentModel* model = nullptr;
    MentDelagate* delegate = nullptr;
    QThread* thread = nullptr;
    MentStockChannel* channel = nullptr;
    Border* caption = nullptr;
    QTimer* timer = nullptr;
    StockSearch stock;
    int windowBegin = 0;
    int windowRows = 0;
    int firstRow = 0;
    int visibleRows = 0;
    int lastFirstRow = 0;
    int rowHeight = 0;
    // Bumped by every new stock and every sorted request; an answer with another is stale.
    quint64 ticket = 0;
    QString sortField;
    MemberLookup members;
    // The centre's notice passes this gate; the destructor closes it first.
    std::shared_ptr<HandlerGate> gate = std::make_shared<HandlerGate>();
    boost::signals2::scoped_connection loaded;
};
