#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>

#include <atomic>

namespace {
std::atomic<IStockDataCenter*> installedCentre{nullptr};
std::atomic<IWebServices*> installedWeb{nullptr};
} // namespace

IStockDataCenter::~IStockDataCenter() = default;

IStockDataCenter* IStockDataCenter::instance()
{
    return installedCentre.load(std::memory_order_acquire);
}

void IStockDataCenter::install(IStockDataCenter* centre)
{
    installedCentre.store(centre, std::memory_order_release);
}

IWebServices::~IWebServices() = default;

IWebServices* IWebServices::instance()
{
    return installedWeb.load(std::memory_order_acquire);
}

void IWebServices::install(IWebServices* services)
{
    installedWeb.store(services, std::memory_order_release);
}
