#include "CSecurityFtdcQueryApi_Imp.h"

#include "CSecurityFtdcMdApi_Imp.h"
#include "HubProtocol.h"

#include <cstring>

using namespace QV::Feeds::L1;

CSecurityFtdcQueryApi_Imp::CSecurityFtdcQueryApi_Imp() : m_md(new CSecurityFtdcMdApi_Imp()) {}

CSecurityFtdcQueryApi_Imp::~CSecurityFtdcQueryApi_Imp() = default;

void CSecurityFtdcQueryApi_Imp::Release()
{
    m_spi = nullptr;
    // Joins the inner engine's threads, so no answer runs after this.
    m_md->Release();
    m_md = nullptr;
    delete this;
}

void CSecurityFtdcQueryApi_Imp::Init()
{
    if (m_started) return;
    m_started = true;
    m_md->Init();
}

int CSecurityFtdcQueryApi_Imp::Join()
{
    m_md->Join();
    return 0;
}

const char* CSecurityFtdcQueryApi_Imp::GetTradingDay()
{
    return m_md->GetTradingDay();
}

void CSecurityFtdcQueryApi_Imp::RegisterFront(char* pszFrontAddress)
{
    m_md->RegisterFront(pszFrontAddress);
}

void CSecurityFtdcQueryApi_Imp::RegisterSpi(CSecurityFtdcQuerySpi* pSpi)
{
    m_spi = pSpi;
    m_md->RegisterSpi(this);
}

bool CSecurityFtdcQueryApi_Imp::accepting() const
{
    return m_started && m_md->started();
}

int CSecurityFtdcQueryApi_Imp::ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID)
{
    if (!accepting() || !pReqUserLoginField) return -1;
    CSecurityFtdcRspUserLoginField reply = CSecurityFtdcMdApi_Imp::loginReply(*pReqUserLoginField);
    const bool posted = m_md->post([this, reply, nRequestID]() mutable {
        CSecurityFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnRspUserLogin(&reply, &info, nRequestID, true);
    });
    return posted ? 0 : -1;
}

int CSecurityFtdcQueryApi_Imp::ReqUserLogout(CSecurityFtdcUserLogoutField*, int)
{
    return -1;
}

int CSecurityFtdcQueryApi_Imp::ReqFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* pAuthRandCode, int nRequestID)
{
    if (!accepting() || !pAuthRandCode) return -1;
    CSecurityFtdcAuthRandCodeField code = *pAuthRandCode;
    const bool posted = m_md->post([this, code, nRequestID]() mutable {
        CSecurityFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnRspFetchAuthRandCode(&code, &info, nRequestID, true);
    });
    return posted ? 0 : -1;
}

int CSecurityFtdcQueryApi_Imp::ReqQryInstrument(CSecurityFtdcQryInstrumentField* pQryInstrument, int nRequestID)
{
    if (!accepting() || !pQryInstrument) return -1;
    const bool posted = m_md->post([this, nRequestID] {
        CSecurityFtdcQuerySpi* spi = m_spi.load();
        if (!spi) return;
        CSecurityFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        std::vector<CSecurityFtdcInstrumentField> fields = m_md->instrumentFields();
        if (fields.empty()) {
            CSecurityFtdcInstrumentField none;
            std::memset(&none, 0, sizeof none);
            info.ErrorID = -1;
            spi->OnRspQryInstrument(&none, &info, nRequestID, true);
            return;
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            spi->OnRspQryInstrument(&fields[i], &info, nRequestID, i + 1 == fields.size());
    });
    return posted ? 0 : -1;
}

void CSecurityFtdcQueryApi_Imp::OnFrontConnected()
{
    if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnFrontConnected();
}

void CSecurityFtdcQueryApi_Imp::OnFrontDisconnected(int nReason)
{
    if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnFrontDisconnected(nReason);
}

void CSecurityFtdcQueryApi_Imp::OnHeartBeatWarning(int nTimeLapse)
{
    if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnHeartBeatWarning(nTimeLapse);
}

void CSecurityFtdcQueryApi_Imp::OnRspError(CSecurityFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (CSecurityFtdcQuerySpi* spi = m_spi.load()) spi->OnRspError(pRspInfo, nRequestID, bIsLast);
}
