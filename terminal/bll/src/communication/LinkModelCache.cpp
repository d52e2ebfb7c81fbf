#include <SarvikBLL/communication/LinkModelCache.h>

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <utility>

LinkModelCache::LinkModelCache(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kTimerInterval);
    connect(m_timer, &QTimer::timeout, this, &LinkModelCache::onTimer);
    connect(this, &LinkModelCache::sigstartTimer, this, &LinkModelCache::slostartTimer, Qt::QueuedConnection);
}

template <typename F>
void LinkModelCache::onOwnThread(F change)
{
    if (QThread::currentThread() == thread())
        change();
    else
        QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void LinkModelCache::start(const QVector<LinkModel>& links)
{
    onOwnThread([this, links] {
        m_links = links;
        if (!links.isEmpty() && m_timer && m_timer->isActive()) m_timer->stop();
    });
}

void LinkModelCache::stop()
{
    onOwnThread([this] {
        if (m_timer && m_timer->isActive()) m_timer->stop();
        m_timer = nullptr;
    });
}

void LinkModelCache::slostartTimer()
{
    if (m_timer && !m_timer->isActive()) m_timer->start();
}

void LinkModelCache::onTimer()
{
    // Once per start.
    if (m_timer && m_timer->isActive()) m_timer->stop();
}
