// The trading day of a backend started on the wall clock is the mainland date, which the
// quote and web servers stamp today's minutes with, whatever this host's time zone; it moves on
// at midnight, and so does the calendar a terminal downloads.

#include <QV/Testing/Backend.h>

#include "BackendClientSetup.h"
#include <QV/Testing/MarketFiles.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikCore/WebBasisAPI.h>

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets TZ for the scope and puts the old value back.
class ZoneForScope {
public:
    explicit ZoneForScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) previous = std::string(old);
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneForScope()
    {
        if (previous) ::setenv("TZ", previous->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous;
};

} // namespace

TEST(BackendTradingDay, IsTheMainlandDateWhateverTheHostZone)
{
    using QV::Testing::ServerClock;
    // Twenty hours behind the mainland: the host's date differs from it twenty hours a day.
    for (const char* zone : {"Etc/GMT+12", "Etc/GMT-14", "UTC"}) {
        SCOPED_TRACE(zone);
        ZoneForScope scope(zone);
        const ServerClock wall;
        const int before = wall.localDate(ServerClock::Market::Mainland);
        QV::Testing::Backend backend(QV::Testing::Backend::Options{});
        const int day = backend.files().tradingDay();
        const int after = wall.localDate(ServerClock::Market::Mainland);
        EXPECT_TRUE(day == before || day == after) << day << " against " << before;
        // The calendar's sessions are on that day.
        EXPECT_NE(backend.files().calendarText().find(std::to_string(day)), std::string::npos);
    }
}

namespace {

// A served file as the terminal fetches it, from the instrument-file address config.ini gives.
std::string fetched(const std::string& folder, const std::string& name)
{
    bool ok = false;
    const QString local = QString::fromStdString(folder + "/" + name);
    WebBasisAPI::downFile(SystemSingleton::getInstance()->getBasicInfoFileUrl() + QString::fromStdString(name), local,
                          ok, "application/json;charset=UTF-8");
    QFile f(local);
    if (!ok || !f.open(QIODevice::ReadOnly)) return "(not downloaded)";
    return f.readAll().toStdString();
}

} // namespace

// A backend started late on New Year's Eve (Beijing) and asked after midnight hands out the
// new day's calendar, with its digest; a given trading day stays as it was.
TEST(BackendTradingDay, CalendarDownloadedAfterMidnightIsTheNewDays)
{
    using QV::Testing::Backend;
    using QV::Testing::MarketFiles;
    const std::int64_t midnight = 1798732800000LL; // 2027-01-01 00:00 in Beijing (16:00 UTC)
    const std::int64_t nyMidnight = midnight + 13 * 3600000LL; // 00:00 in New York
    struct Case {
        const char* name;
        int tradingDay;
        bool allDay;
        std::int64_t at; // the second download
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"exchanges' hours", 0, false, midnight + 5000,
         "SSE,,,,20261231,20261231 09:30,20261231 11:30,1,20261231 11:30,20261231 13:00,0,20261231 13:00,20261231 15:00,1\r\n"
         "SZSE,,,,20261231,",
         "SSE,,,,20270101,20270101 09:30,"},
        // The US session runs into the next year.
        {"exchanges' hours, US", 0, false, midnight + 5000, "NASDAQ,,,,20261231,20261231 21:30,20270101 04:00,1\r\n",
         "NASDAQ,,,,20270101,20270101 21:30,20270102 04:00,1\r\n"},
        // Open all day the US lines keep New York's date, which turns later.
        {"all day, US before New York's midnight", 0, true, midnight + 5000, "NASDAQ,,,,20261231,20261231 00:01,",
         "NASDAQ,,,,20261231,20261231 00:01,"},
        {"all day, after New York's midnight", 0, true, nyMidnight + 5000, "SSE,,,,20261231,20261231 00:01,",
         "NASDAQ,,,,20270101,20270101 00:01,20270101 23:59,1\r\n"},
        {"a given trading day", 20240528, false, midnight + 5000, "SSE,,,,20240528,", "SSE,,,,20240528,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = backend_client::makeUserFolder("qv-midnight");
        ASSERT_FALSE(dir.empty());
        Backend::Options o;
        o.tradingDay = c.tradingDay;
        o.marketOpen = c.allDay;
        o.clockMs = midnight - 5000;
        o.clockFrozen = true;
        Backend backend(o);
        ASSERT_TRUE(backend.start());
        ASSERT_TRUE(backend_client::configureFrom(dir, backend.configIniUrl(), backend.caFile()));
        const std::string startDay = c.tradingDay ? "20240528" : "20261231";
        EXPECT_EQ(backend_client::valueOf(backend.summary(), "trading day: ").substr(0, 8), startDay);

        const std::string before = fetched(dir, "instf6.dat");
        EXPECT_NE(before.find(c.before), std::string::npos) << before;
        EXPECT_EQ(fetched(dir, "instf6.md5"), MarketFiles::md5Hex(before));

        backend.clock()->set(c.at, false);
        const std::string after = fetched(dir, "instf6.dat");
        EXPECT_NE(after.find(c.after), std::string::npos) << after;
        EXPECT_EQ(fetched(dir, "instf6.md5"), MarketFiles::md5Hex(after));
        EXPECT_EQ(after == before, c.tradingDay != 0);
        EXPECT_EQ(backend_client::valueOf(backend.summary(), "trading day: ").substr(0, 8),
                  c.tradingDay ? startDay : "20270101");
        backend.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
