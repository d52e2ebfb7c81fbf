// Hub packages as the client receives them, through the same dispatch and conversion into
// both flavours' tables. The input is a run of packages, each led by a 2-byte length.
#include "CSecurityFtdcMdApi_Imp.h"
#include "CSecurityRWMdApi_Imp.h"
#include "HubProtocol.h"
#include "RawRecordConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace QV::Feeds::L1;

namespace {

void dispatch(HubOwner& owner, RawRecordConverter& converter, const char* data, std::size_t length)
{
    owner.hubRaw(data, length);
    HubPackage package;
    if (!parseHubPackage(data, length, package)) return;
    switch (package.kind) {
    case kInstrumentList: owner.hubInstruments(package); break;
    case kSubscriptionReply: owner.hubSubscribed(package); break;
    default: owner.hubQuotes(package, converter); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto* lts = new CSecurityFtdcMdApi_Imp();
    static auto* broker = static_cast<CSecurityRWMdApi_Imp*>(CQVMdApi::CreateQVMdApi(""));
    RawRecordConverter ltsConverter(RawRecordConverter::Flavour::Lts);
    RawRecordConverter brokerConverter(RawRecordConverter::Flavour::Broker);
    HubOwner& a = *lts;
    HubOwner& b = *broker;
    a.hubConnected();
    b.hubConnected();
    std::size_t at = 0;
    while (at + 2 <= size) {
        std::size_t length = static_cast<std::size_t>(data[at]) | (static_cast<std::size_t>(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) length = size - at;
        // A copy of exactly the package's bytes, so that any read past them is caught.
        std::vector<char> package(data + at, data + at + length);
        dispatch(a, ltsConverter, package.data(), package.size());
        dispatch(b, brokerConverter, package.data(), package.size());
        at += length;
    }
    return 0;
}
