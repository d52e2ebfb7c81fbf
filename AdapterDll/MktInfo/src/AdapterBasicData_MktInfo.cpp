#include "AdapterBasicData_MktInfo.h"

#include <QV/Base/Common/LogMacros.h>

namespace QV {
namespace Base {
namespace Adapter {

AdapterBasicData_MktInfo::AdapterBasicData_MktInfo(const AdapterParams& params) : MktInfoAdapter(params)
{
    m_httpOptions.caFile = m_params.m_caFile;
}

AdapterBasicData_MktInfo::~AdapterBasicData_MktInfo() = default;

int AdapterBasicData_MktInfo::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const char* id = m_params.m_adapterID.c_str();
    if (m_status != 0) return 0;
    // A new start reads the day's tables afresh: nothing of an earlier day stays.
    m_curTradingDay = 0;
    m_instrumentInfos.clear();
    if (m_params.m_mktInfoAddrs.empty()) {
        QV_LOG_ERROR("", "AdapterID: %s, m_mktInfoAddrs is empty.", id);
        m_status = 2;
        return 0;
    }
    m_api.setHttpOptions(m_httpOptions);
    int rc = m_api.init(m_params.m_mktInfoAddrs);
    if (rc != 0) {
        QV_LOG_ERROR("", "AdapterID: %s, api::init fail.", id);
        return rc;
    }
    rc = m_api.getCurTradingDay(m_curTradingDay);
    if (rc != 0) {
        QV_LOG_ERROR("", "AdapterID: %s, getCurTradingDay fail.", id);
        return rc;
    }
    QV_LOG_DEBUG("", "AdapterID: %s, m_curTradingDay=%d.", id, m_curTradingDay);
    std::vector<std::shared_ptr<InstrumentInfo>> list;
    const int32_t day = m_curTradingDay;
    rc = m_api.getInstrumentInfo(day, list);
    if (rc != 0) {
        QV_LOG_ERROR("", "AdapterID: %s, getInstrumentInfo fail. date=%d", id, day);
        return rc;
    }
    QV_LOG_DEBUG("", "AdapterID: %s, getInstrumentInfo_size=%d.", id, static_cast<int>(list.size()));
    for (const auto& info : list) m_instrumentInfos[info->m_instrumentKey] = *info;
    m_status = 2;
    return 0;
}

int AdapterBasicData_MktInfo::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_status = 0;
    return 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
