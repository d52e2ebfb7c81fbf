#include <SarvikBLL/ChannelThreadClose.h>

#include <QObject>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {
// One for every close, made before any thread (a lock made by the closing thread would itself
// reach the channel's thread only through Qt's event queue).
std::mutex channelEnds;
} // namespace

bool closeChannelThread(QThread* thread, QObject* channel, int waitMs)
{
    if (!thread) return true;
    if (!thread->isRunning()) {
        // Never started or already ended: nothing runs on the channel any more.
        delete channel;
        return true;
    }
    // The channel's end is handed back to this thread by the thread's end. Qt's wait for that
    // end is a lock the sanitizers cannot see through, so the channel's last writes (its
    // connections, also to the owner) are ordered before the owner goes by a lock of our own.
    if (channel)
        QObject::connect(thread, &QThread::finished, thread, [channel] {
            std::lock_guard<std::mutex> hold(channelEnds);
            delete channel;
        }, Qt::DirectConnection);
    thread->quit();
    if (thread->wait(static_cast<unsigned long>(std::max(0, waitMs)))) {
        std::lock_guard<std::mutex> after(channelEnds);
        return true;
    }
    // Still inside a call: its owner goes now, the thread object once the call has returned.
    thread->setParent(nullptr);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // It may have ended between the wait and the connection.
    if (thread->isFinished()) thread->deleteLater();
    return false;
}
