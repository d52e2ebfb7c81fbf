#pragma once
// A main window built against a temporary user database and ini files, with start-up jobs
// that only count their runs.

#include "bottom/FakeBottomFeed.h"
#include "window/SarvikSolution.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/UserKeyValueBLL.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace WindowTest {

// Runs the event loop until the condition holds or the (generous) limit passes.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<std::atomic<int>> jobRuns = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<FakeBottomFeed> feed = std::make_shared<FakeBottomFeed>();

    Fixture()
    {
        const std::string url = "sqlite://file:///" + dir.path().toStdString() + "/setting.db";
        LocalMemoryCache::getInstance()->getUserKeyValueBLL()->initSqlLite(url);
        LocalMemoryCache::getInstance()->getUserKeyValueBLL()->clearTable();
    }

    QString positionIni() const { return dir.path() + QStringLiteral("/possize3.ini"); }
    QString userIni() const { return dir.path() + QStringLiteral("/config.ini"); }

    void storeModule(int id)
    {
        UserKeyValueStruct row;
        row.m_key = QStringLiteral("moduleID");
        row.m_value = id;
        LocalMemoryCache::getInstance()->getUserKeyValueBLL()->addKey(row);
    }
    int storedModule() const
    {
        return LocalMemoryCache::getInstance()->getUserKeyValueBLL()->getKey(QStringLiteral("moduleID")).m_value;
    }

    SarvikSolution::Options options() const
    {
        SarvikSolution::Options o;
        auto runs = jobRuns;
        o.indexMembers = [runs] { ++*runs; };
        o.usConditions = [runs] { ++*runs; };
        o.currentUserIni = userIni();
        o.positionIni = positionIni();
        o.bottomFeed = feed;
        return o;
    }

    std::unique_ptr<SarvikSolution> make() const { return std::make_unique<SarvikSolution>(nullptr, options()); }
};

} // namespace WindowTest
