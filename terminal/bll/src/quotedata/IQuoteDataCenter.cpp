#include <SarvikBLL/quotedata/IQuoteDataCenter.h>

#include <atomic>

namespace {
std::atomic<IQuoteDataCenter*> installedQuoteCentre{nullptr};
}

IQuoteDataCenter::~IQuoteDataCenter()
{
    IQuoteDataCenter* self = this;
    installedQuoteCentre.compare_exchange_strong(self, nullptr);
}

IQuoteDataCenter* IQuoteDataCenter::instance()
{
    return installedQuoteCentre.load();
}

void IQuoteDataCenter::install(IQuoteDataCenter* centre)
{
    installedQuoteCentre.store(centre);
}

std::uint64_t IQuoteDataCenter::getKLineRevision(const KLineSendData&)
{
    return 0;
}

void IQuoteDataCenter::getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, TimeLineChanges& changes)
{
    changes.points.clear();
    changes.preClose = 0;
    changes.hasAverage = true;
    getTimerLine(request, changes.points, pointsPerDay, changes.preClose, changes.hasAverage);
    changes.revision = 0;
    changes.from = 0;
    changes.total = changes.points.size();
}
