// The library's process-wide singletons, made in one function in a fixed order when the
// library loads (construction order across source files is undefined). None is destroyed.
// The quote-server client manager (first) and the system state (last) join this list with
// their subsystems.

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>

struct LoadTimeSingletons {
    FrameManager* frameManager = nullptr;
    LocalMemoryCache* localMemoryCache = nullptr;
    NewsCache* newsCache = nullptr;
    SettingSingleton* settings = nullptr;
    StockSearchCache* stockSearch = nullptr;
    SystemSingleton* system = nullptr;

    static LoadTimeSingletons& get()
    {
        // The first getInstance, or the library's load, whichever comes first, makes them all.
        static LoadTimeSingletons* const made = make();
        return *made;
    }

private:
    static LoadTimeSingletons* make()
    {
        auto* s = new LoadTimeSingletons;
        s->frameManager = new FrameManager();
        s->localMemoryCache = new LocalMemoryCache();
        s->newsCache = new NewsCache();
        s->settings = new SettingSingleton();
        s->stockSearch = new StockSearchCache();
        s->system = new SystemSingleton();
        IWebServices::install(s->system);
        return s;
    }
};

namespace {
[[maybe_unused]] const bool madeAtLoad = (LoadTimeSingletons::get(), true);
} // namespace

FrameManager* FrameManager::getInstance()
{
    return LoadTimeSingletons::get().frameManager;
}

LocalMemoryCache* LocalMemoryCache::getInstance()
{
    return LoadTimeSingletons::get().localMemoryCache;
}

NewsCache* NewsCache::getInstance()
{
    return LoadTimeSingletons::get().newsCache;
}

SettingSingleton* SettingSingleton::getInstance()
{
    return LoadTimeSingletons::get().settings;
}

StockSearchCache* StockSearchCache::getInstance()
{
    return LoadTimeSingletons::get().stockSearch;
}

SystemSingleton* SystemSingleton::getInstance()
{
    return LoadTimeSingletons::get().system;
}
