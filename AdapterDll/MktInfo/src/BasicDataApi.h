#pragma once

#include "ApiResult.h"
#include "HttpClient.h"

#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

enum class DataSourceType : int32_t { None = 0, Http = 1, Files = 2 };

// Where the market-info tables are: a web server ("http://" or "https://" address, tables
// under <address>/data/) or a folder ("files://<folder>": TradingDate.txt, and
// <yyyymmdd>/InstrumentInfo.txt). Each operation returns the code of its ApiResult.
class BasicDataApi {
public:
    int init(const std::string& address);
    int getCurTradingDay(int32_t& day);
    int getInstrumentInfo(int32_t date, std::vector<std::shared_ptr<InstrumentInfo>>& list);

    void setHttpOptions(const HttpClient::Options& options) { m_http = options; }
    // The last failure's message (never logged by the adapter).
    const std::string& lastMessage() const { return m_last.message; }

    // first + "/" + second, trailing '/' and '\' of both removed.
    static std::string joinLocation(std::string first, std::string second);
    std::string tradingDateLocation() const;
    std::string instrumentInfoLocation(int32_t date) const;
    DataSourceType type() const { return m_type; }

private:
    ApiResult fetch(const std::string& location, std::string& text) const;

    std::string m_address;
    DataSourceType m_type = DataSourceType::None;
    std::string m_base;
    HttpClient::Options m_http;
    ApiResult m_last;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
