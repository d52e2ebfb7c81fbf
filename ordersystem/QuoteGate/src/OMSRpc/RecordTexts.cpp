#include "RecordTexts.h"

#include <QV/Base/Common/Log.h>

#include <cstring>

namespace kelmos {
namespace {

using QV::Base::Common::Log;

template <size_t N>
std::string t(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace

std::string accessWayText(int32_t way)
{
    static const char* const kNames[] = {"NA", "APP", "PC", "API", "RESTAPI", "FIX"};
    const bool known = way >= 0 && way < static_cast<int32_t>(sizeof kNames / sizeof kNames[0]);
    return Log::format("%s(%d)", known ? kNames[way] : "UNKNOWN", way);
}

std::string toText(const QV::RspInfoField& r)
{
    return Log::format("[ErrorID|%d] [ErrorMsg|%s]", r.ErrorID, t(r.ErrorMsg).c_str());
}

std::string toText(const QV::ReqUserLoginField& r)
{
    return Log::format("[User|%s] [ApiVer|%s] [ClientIP|%s] [Protocol|%s] [UserProductInfo|%s] [AccWay|%s]",
        t(r.User).c_str(), t(r.ApiVer).c_str(), t(r.ClientIP).c_str(), t(r.Protocol).c_str(),
        t(r.UserProductInfo).c_str(), accessWayText(r.AccWay).c_str());
}

std::string toText(const QV::RspUserLoginField& r)
{
    return Log::format("[User|%s] [FrontID|%d] [IP|%s]", t(r.User).c_str(), r.FrontID, t(r.IP).c_str());
}

} // namespace kelmos
