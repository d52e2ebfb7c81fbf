#pragma once

#include "bottom/BottomFeed.h"

#include <SarvikBLL/communication/LinkChannel.h>

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>
#include <mutex>

class BottomLinkDelgate;
class BottomLinkModel;
class CustomListView;
class TcpChangedWindow;
class QTimer;

// The quote-line popup of the bottom bar: lists the lines with their states, marks the one in
// use, and on a pick asks the line channel to switch, holding the user in the waiting notice
// until the centre reports the new login's outcome, the wait's time limit passes or the user
// cancels. A switch that gets no outcome within the limit (or is cancelled) goes back to the
// line in use before and says so; so does one whose line has not come up (logged in) within
// the limit, whatever reports (a drop included) closed the notice meanwhile. A line whose
// switch failed reads as failed in the list from then on, until a switch to it succeeds. GUI thread; the centre's notice may arrive on any thread and is
// passed on queued.
class BottomLinkSeletWidget : public QWidget {
    Q_OBJECT
public:
    // The list's width; it opens right-aligned with the bottom bar, standing on its top edge.
    static constexpr int kWidth = 144;

    explicit BottomLinkSeletWidget(std::shared_ptr<BottomFeed> feed = nullptr, int switchLimitMs = 30000);
    ~BottomLinkSeletWidget() override;

    void reloadLinks();
    void fitToRows();

    // False while a switch the user chose waits for its outcome.
    bool switchIdle = true;
    // A switch the user chose has not brought its line up yet and its time limit still runs
    // (also after a drop report closed the waiting notice).
    bool switchPending() const { return m_pending; }

    CustomListView* listView() const { return m_view; }
    BottomLinkDelgate* delegate() const { return m_delegate; }
    BottomLinkModel* linkModel() const { return m_model; }
    TcpChangedWindow* waitingNotice() const { return m_notice; }

signals:
    void sigShow();
    void sigLinkQuote(int row);
    void sigTcpClose(int state);
    void sigLinkChanged(int state);

public slots:
    void slotDataBack(QVector<LinkData> rows);
    void sloTcpClose(int state);

private:
    void onLoginState(int level, int code, const QString& text);
    void onRowChanged(const QModelIndex& current, const QModelIndex& previous);
    QString lineName(int row) const;
    void markFailed(QVector<LinkData>& rows) const;
    // Ends the switch to `chosen` as failed: back to `before`; `timedOut` says so to the user.
    void noteLineUp();
    void failSwitch(int chosen, int before, bool timedOut);

    CustomListView* m_view;
    BottomLinkModel* m_model;
    BottomLinkDelgate* m_delegate;
    LinkChannel* m_channel;
    QString m_pendingName;
    bool m_firstList = true;
    TcpChangedWindow* m_notice = nullptr;
    int m_switchLimitMs;
    QVector<LinkData> m_rows;
    QStringList m_failedLines;
    // The switch still waiting for its line to come up: rows chosen and in use before.
    bool m_pending = false;
    int m_pendingChosen = -1;
    int m_pendingBefore = -1;
    QTimer* m_switchLimit;

    struct Gate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    BottomFeed::Subscription m_loginSubscription;
};
