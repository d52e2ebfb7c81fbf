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

// The quote-line popup of the bottom bar: lists the lines with their states, marks the one in
// use, and on a pick asks the line channel to switch, holding the user in the waiting notice
// until the centre reports the new login's outcome, the wait's time limit passes or the user
// cancels. A switch that gets no outcome within the limit (or is cancelled) goes back to the
// line in use before and says so; a line whose switch failed reads as failed in the list from
// then on, until a switch to it succeeds. GUI thread; the centre's notice may arrive on any thread and is
// passed on queued.
class BottomLinkSeletWidget : public QWidget {
    Q_OBJECT
public:
    explicit BottomLinkSeletWidget(std::shared_ptr<BottomFeed> feed = nullptr, int switchLimitMs = 30000);
    ~BottomLinkSeletWidget() override;

    void reloadLinks();
    void fitToRows();

    // False while a switch the user chose waits for its outcome.
    bool switchIdle = true;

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

    struct Gate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    BottomFeed::Subscription m_loginSubscription;
};
