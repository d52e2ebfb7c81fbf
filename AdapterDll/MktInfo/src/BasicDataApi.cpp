#include "BasicDataApi.h"

#include "MarketInfoTables.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
// Tables far beyond any real instrument list are refused rather than read whole.
constexpr std::uintmax_t kMaxFile = 256u << 20;
} // namespace

std::string BasicDataApi::joinLocation(std::string first, std::string second)
{
    while (!first.empty() && (first.back() == '/' || first.back() == '\\')) first.pop_back();
    while (!second.empty() && (second.back() == '/' || second.back() == '\\')) second.pop_back();
    return first + "/" + second;
}

int BasicDataApi::init(const std::string& address)
{
    if (address.compare(0, 8, "files://") == 0) {
        m_type = DataSourceType::Files;
        m_base = address.substr(8);
    } else if (address.compare(0, 7, "http://") == 0 || address.compare(0, 8, "https://") == 0) {
        m_type = DataSourceType::Http;
        m_base = joinLocation(address, "data");
    } else {
        m_last = {-1, "cannot parse DataSourceType."};
        return m_last.code;
    }
    m_address = address;
    m_last = {};
    return 0;
}

std::string BasicDataApi::tradingDateLocation() const
{
    if (m_type == DataSourceType::Http) return joinLocation(m_base, "TradingDate");
    if (m_type == DataSourceType::Files) return (std::filesystem::path(m_base) / "TradingDate.txt").string();
    return std::string();
}

std::string BasicDataApi::instrumentInfoLocation(int32_t date) const
{
    if (m_type == DataSourceType::Http) return joinLocation(m_base, "InstrumentInfo") + "?date=" + std::to_string(date);
    if (m_type == DataSourceType::Files)
        return (std::filesystem::path(m_base) / std::to_string(date) / "InstrumentInfo.txt").string();
    return std::string();
}

ApiResult BasicDataApi::fetch(const std::string& location, std::string& text) const
{
    if (location.empty()) return {-1, "cannot get path."};
    if (m_type == DataSourceType::Http) {
        const int code = HttpClient::httpGetUrl(location, text, m_http);
        if (code != 0) {
            ApiResult r{code, text};
            text.clear();
            return r;
        }
        return {};
    }
    if (m_type == DataSourceType::Files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(location, ec);
        std::ifstream in(location, std::ios::binary);
        if (!in || ec || size > kMaxFile) return {-1, "cannot open file, filename=" + location};
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        return {};
    }
    return {-1, "unknown DataSourceType."};
}

int BasicDataApi::getCurTradingDay(int32_t& day)
{
    std::string text;
    m_last = fetch(tradingDateLocation(), text);
    if (!m_last.ok()) return m_last.code;
    m_last = MarketInfoTables::parseTradingDate(text, day);
    if (m_last.ok() && (day < 10101231 || day > 99991231)) m_last = {-1, "current trading day is a wrong number."};
    return m_last.code;
}

int BasicDataApi::getInstrumentInfo(int32_t date, std::vector<std::shared_ptr<InstrumentInfo>>& list)
{
    std::string text;
    m_last = fetch(instrumentInfoLocation(date), text);
    if (!m_last.ok()) return m_last.code;
    m_last = MarketInfoTables::parseInstrumentInfo(text, list);
    return m_last.code;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
