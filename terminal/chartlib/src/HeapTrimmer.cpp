#include <SarvikChartLib/HeapTrimmer.h>

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapTrimmer::HeapTrimmer(int intervalMs, std::function<void()> trim, QObject* parent)
    : QObject(parent), timer(new QTimer(this)), trimNow(std::move(trim))
{
    if (!trimNow) {
        trimNow = [] {
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
        };
    }
    // Not a precise interval: the trim may wait for a busy moment to pass.
    timer->setTimerType(Qt::CoarseTimer);
    connect(timer, &QTimer::timeout, this, [this] {
        trimNow();
        ++done;
    });
    timer->start(intervalMs > 0 ? intervalMs : kDefaultIntervalMs);
}
