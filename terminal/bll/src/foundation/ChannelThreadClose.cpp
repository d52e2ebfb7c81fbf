#include <SarvikBLL/ChannelThreadClose.h>

#include <QObject>
#include <QThread>

#include <algorithm>

bool closeChannelThread(QThread* thread, QObject* channel, int waitMs)
{
    if (!thread) return true;
    if (!thread->isRunning()) {
        // Never started or already ended: nothing runs on the channel any more.
        delete channel;
        return true;
    }
    if (channel) QObject::connect(thread, &QThread::finished, channel, &QObject::deleteLater);
    thread->quit();
    if (thread->wait(static_cast<unsigned long>(std::max(0, waitMs)))) return true;
    // Still inside a call: its owner goes now, the thread object once the call has returned.
    thread->setParent(nullptr);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // It may have ended between the wait and the connection.
    if (thread->isFinished()) thread->deleteLater();
    return false;
}
