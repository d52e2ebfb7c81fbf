// The exported creators and the default bodies of the broker interface.
#include "CSecurityFtdcMdApi_Imp.h"
#include "CSecurityFtdcQueryApi_Imp.h"
#include "CSecurityRWMdApi_Imp.h"

#include <QV/feeds/L1FeedLts/QVMdApi.h>

#include <new>

namespace {
// No exception leaves the library: a creator that cannot build its object returns null.
template <typename T>
T* create()
{
    try {
        return new T();
    } catch (...) {
        return nullptr;
    }
}
} // namespace

CSecurityFtdcMdApi* CSecurityFtdcMdApi::CreateFtdcMdApi(const char*)
{
    return create<CSecurityFtdcMdApi_Imp>();
}

CSecurityFtdcQueryApi* CSecurityFtdcQueryApi::CreateFtdcQueryApi(const char*)
{
    return create<CSecurityFtdcQueryApi_Imp>();
}

CQVMdApi* CQVMdApi::CreateQVMdApi(const char*)
{
    return create<CSecurityRWMdApi_Imp>();
}

CSecurityRWQueryApi* CSecurityRWQueryApi::CreateFtdcQueryApi(const char*)
{
    return nullptr;
}

int CQVMdApi::SubscribeMarketData(char*[], int, char*) { return -1; }
int CQVMdApi::UnSubscribeMarketData(char*[], int, char*) { return -1; }
int CQVMdApi::SubscribeL2MarketData(char*[], int, char*) { return -1; }
int CQVMdApi::UnSubscribeL2MarketData(char*[], int, char*) { return -1; }
int CQVMdApi::SubscribeL2Index(char*[], int, char*) { return -1; }
int CQVMdApi::UnSubscribeL2Index(char*[], int, char*) { return -1; }
int CQVMdApi::SubscribeL2OrderAndTrade() { return -1; }
int CQVMdApi::UnSubscribeL2OrderAndTrade() { return -1; }
