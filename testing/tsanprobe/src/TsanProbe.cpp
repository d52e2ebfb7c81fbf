// A race of our own code that runs inside Qt, on purpose, for the ThreadSanitizer part of the
// test command. That part's suppression list has to name Qt Core and Qt Network as libraries
// (their hand-overs have no names); a list that hid our races in slots, threads, tasks or
// posted functors would let every thread suite pass for nothing. Each shape below makes one
// unsynchronised pair of writes to a plain int, and its test passes only when the report
// names the function that ran inside Qt; the "locked" shape makes the same writes under a
// std::mutex and must report nothing.
//
// In every shape the access inside Qt comes second, so it is the report's current stack (the
// previous one may not be restored). The other thread only says "written" through a relaxed
// atomic, which orders nothing for ThreadSanitizer: the pair stays a race.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

int shared = 0;  // deliberately plain
std::atomic<bool> written{false};
std::mutex sharedLock;
bool locked = false;

void waitWritten()
{
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Kept out of line so that each access has its own named frame.
__attribute__((noinline)) void writeOutside()
{
    if (locked) {
        std::lock_guard<std::mutex> guard(sharedLock);
        ++shared;
    } else {
        ++shared;
    }
    written.store(true, std::memory_order_relaxed);
}

__attribute__((noinline)) void writeInside()
{
    waitWritten();
    if (locked) {
        std::lock_guard<std::mutex> guard(sharedLock);
        ++shared;
    } else {
        ++shared;
    }
}

class ProbeReceiver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void poke();
public slots:
    // Runs on the GUI thread's event loop, called by a queued connection.
    __attribute__((noinline)) void probeQueuedSlot()
    {
        writeInside();
        QCoreApplication::quit();
    }
};

class ProbeThread : public QThread {
protected:
    __attribute__((noinline)) void run() override { probeThreadRun(); }

private:
    __attribute__((noinline)) void probeThreadRun() { writeInside(); }
};

__attribute__((noinline)) void probeConcurrentTask()
{
    writeInside();
}

__attribute__((noinline)) void probePostedFunctor()
{
    writeInside();
    QCoreApplication::quit();
}

int runQueuedSlot(QCoreApplication& app)
{
    ProbeReceiver receiver;
    QObject::connect(&receiver, &ProbeReceiver::poke, &receiver, &ProbeReceiver::probeQueuedSlot,
                     Qt::QueuedConnection);
    std::thread emitter([&receiver] {
        emit receiver.poke();
        writeOutside();
    });
    const int rc = app.exec();
    emitter.join();
    return rc;
}

int runThread()
{
    ProbeThread thread;
    thread.start();
    writeOutside();
    thread.wait();
    return 0;
}

int runConcurrentTask()
{
    QFuture<void> done = QtConcurrent::run(probeConcurrentTask);
    writeOutside();
    done.waitForFinished();
    return 0;
}

int runPostedFunctor(QCoreApplication& app)
{
    QObject target;
    std::thread poster([&target] {
        QMetaObject::invokeMethod(&target, probePostedFunctor, Qt::QueuedConnection);
        writeOutside();
    });
    const int rc = app.exec();
    poster.join();
    return rc;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* shape = argc > 1 ? argv[1] : "";
    const char* inner = shape;
    if (std::strncmp(shape, "locked-", 7) == 0) {
        locked = true;
        inner = shape + 7;
    }
    int rc = 2;
    if (std::strcmp(inner, "queued-slot") == 0)
        rc = runQueuedSlot(app);
    else if (std::strcmp(inner, "thread") == 0)
        rc = runThread();
    else if (std::strcmp(inner, "concurrent") == 0)
        rc = runConcurrentTask();
    else if (std::strcmp(inner, "posted") == 0)
        rc = runPostedFunctor(app);
    else {
        std::fprintf(stderr, "usage: %s [locked-]queued-slot|thread|concurrent|posted\n", argv[0]);
        return 2;
    }
    return rc;
}

#include "TsanProbe.moc"
