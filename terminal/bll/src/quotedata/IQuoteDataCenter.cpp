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
