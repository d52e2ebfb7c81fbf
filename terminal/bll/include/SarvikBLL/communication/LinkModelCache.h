#pragma once

#include <SarvikBLL/Export.h>

#include <SarvikCommon/LinkModel.h>

#include <QMetaType>
#include <QObject>
#include <QVector>

class QTimer;

// The process's list of quote-server lines, owned by LocalMemoryCache and handed over by the
// system state whenever it loads a new list. Its timer is started through sigstartTimer and
// fires once per start. List and timer belong to the cache's thread (the GUI thread): start
// and stop called from another thread take effect there, once its events run.
class SARVIKBLL_API LinkModelCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerInterval = 30000;

    explicit LinkModelCache(QObject* parent = nullptr);

    // Replaces the list; a list that is not empty stops a running timer.
    void start(const QVector<LinkModel>& links);
    // Stops the timer and forgets it (it stays a child of the cache).
    void stop();
    const QVector<LinkModel>& getAllLink() const { return m_links; }

signals:
    void linkChanged(QVector<LinkModel> links);
    void sigstartTimer();

public slots:
    void onTimer();
    void slostartTimer();

private:
    // Runs the timer change on the cache's own thread: a QTimer refuses another thread.
    template <typename F>
    void onOwnThread(F change);

    QVector<LinkModel> m_links;
    QTimer* m_timer = nullptr;
};

Q_DECLARE_METATYPE(QVector<LinkModel>)
