// The trading day of a backend started on the wall clock is the mainland date, which the
// quote and web servers stamp today's minutes with, whatever this host's time zone.

#include <QV/Testing/Backend.h>
#include <QV/Testing/MarketFiles.h>
#include <QV/Testing/ServerClock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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
