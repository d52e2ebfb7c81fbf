#pragma once

#include "BasicDataApi.h"

#include <QV/Base/Adapter/MktInfoAdapter.h>

namespace QV {
namespace Base {
namespace Adapter {

// The trading day and the static information of every instrument of that day, read once
// per start from the tables at `mktInfoAddrs` (a web server over HTTP or HTTPS, or a
// folder). start blocks until both tables are read (each fetch has a deadline); the maps
// start empty at every start. HTTPS trusts the system's authorities and `caFile`.
// start/stop: the host's thread, under the adapter's lock; read the results after start.
class AdapterBasicData_MktInfo : public MktInfoAdapter {
public:
    explicit AdapterBasicData_MktInfo(const AdapterParams& params);
    ~AdapterBasicData_MktInfo() override;

    int start() override;
    int stop() override;

    // Before start: deadlines and the body cap of the HTTP fetches.
    void setHttpOptions(const HttpClient::Options& options) { m_httpOptions = options; }

private:
    BasicDataApi m_api;
    HttpClient::Options m_httpOptions;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
