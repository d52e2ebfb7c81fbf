#include "UfxApi.h"

#include "UfxLog.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/make_shared.hpp>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
const char* const kNotLoggedIn = "UFX API is not logged in.";

bool secretColumn(const char* name)
{
    return std::strcmp(name, "user_token") == 0 || std::strcmp(name, "password") == 0;
}
} // namespace

RwIF2UnPacker::RwIF2UnPacker(std::string tag) : m_tag(std::move(tag))
{
    QV_LOG_DEBUG(kLog, "RwIF2UnPacker,ctor,%s", m_tag.c_str());
}

RwIF2UnPacker::~RwIF2UnPacker()
{
    if (m_lpUnPack) m_lpUnPack->Release();
    QV_LOG_DEBUG(kLog, "RwIF2UnPacker,dtor,%s", m_tag.c_str());
}

void RwIF2UnPacker::LoadIF2UnPackerPackBuf(const void* buffer, int length)
{
    if (m_lpUnPack) m_lpUnPack->Release();
    m_lpUnPack = nullptr;
    m_packBuf.assign(static_cast<const char*>(buffer), buffer && length > 0 ? std::size_t(length) : 0);
    if (!m_packBuf.empty()) {
        m_lpUnPack = NewUnPacker(&m_packBuf[0], static_cast<unsigned int>(m_packBuf.size()));
        if (m_lpUnPack) m_lpUnPack->AddRef();
    }
    QV_LOG_DEBUG(kLog, "LoadIF2UnPackerPackBuf,lpBuffer=%p,iLen=%d,m_GetPackBuf_size=%d,m_lpUnPack=%p", buffer, length,
                 static_cast<int>(m_packBuf.size()), static_cast<void*>(m_lpUnPack));
}

UfxApi::UfxApi() = default;

UfxApi::~UfxApi() { Disconnect(); }

int UfxApi::GetState()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_state;
}

CErrorInfo UfxApi::Connect(const std::string& server)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CErrorInfo r;
    if (m_state != 0) return CErrorInfo{-1, "UFX API is not uninitialized."};
    if (m_connection) {
        m_connection->Close();
        m_connection->Release();
        m_connection = nullptr;
    }
    CConfigInterface* config = NewConfig();
    if (!config) return CErrorInfo{-1, "NewConfig fail."};
    config->AddRef();
    config->SetString("t2sdk", "servers", server.c_str());
    config->SetString("t2sdk", "writedata", "1");
    m_connection = NewConnection(config);
    if (!m_connection) {
        config->Release();
        return CErrorInfo{-1, "NewConnection fail."};
    }
    m_connection->AddRef();
    int code = m_connection->Create(nullptr);
    if (code != 0) {
        r = CErrorInfo{code, m_connection->GetErrorMsg(code)};
    } else {
        code = m_connection->Connect(3000);
        if (code != 0) r = CErrorInfo{code, m_connection->GetErrorMsg(code)};
        else m_state = 1;
    }
    config->Release();
    if (r.ErrorCode != 0) {
        m_connection->Close();
        m_connection->Release();
        m_connection = nullptr;
    }
    return r;
}

CErrorInfo UfxApi::UserLogin_10001(const boost::shared_ptr<_10001_in>& in)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state == 2) return CErrorInfo{-1, "UFX API is logged in."};
    if (m_state == 0) return CErrorInfo{-1, "UFX API is uninitialized."};
    PackerGuard packer(PackRequest(in));
    boost::shared_ptr<RwIF2UnPacker> answer;
    CErrorInfo r = CallService(10001, packer.get(), answer);
    if (r.ErrorCode != 0) return r;
    const auto rows = UnpackRows<_10001_out>(answer ? answer->GetIF2UnPacker() : nullptr);
    // A login without a token would send every later call without one: it is a failure.
    if (rows.empty() || rows[0]->user_token[0] == 0) return CErrorInfo{-1, "login answer carries no user_token"};
    m_userToken = rows[0]->user_token;
    m_state = 2;
    return r;
}

CErrorInfo UfxApi::HeartBeat_10000()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != 2) return CErrorInfo{-1, kNotLoggedIn};
    auto in = boost::make_shared<_10000_in>();
    std::memset(in.get(), 0, sizeof(_10000_in));
    copyField(in->user_token, m_userToken);
    PackerGuard packer(PackRequest(in));
    boost::shared_ptr<RwIF2UnPacker> answer;
    return CallService(10000, packer.get(), answer);
}

CErrorInfo UfxApi::UserLogout_10002()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != 2) return CErrorInfo{-1, kNotLoggedIn};
    auto in = boost::make_shared<_10002_in>();
    std::memset(in.get(), 0, sizeof(_10002_in));
    copyField(in->user_token, m_userToken);
    PackerGuard packer(PackRequest(in));
    boost::shared_ptr<RwIF2UnPacker> answer;
    CErrorInfo r = CallService(10002, packer.get(), answer);
    if (r.ErrorCode == 0) {
        m_userToken.clear();
        m_state = 1;
    }
    return r;
}

void UfxApi::Disconnect()
{
    UserLogout_10002();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_connection) {
        m_connection->Close();
        m_connection->Release();
        m_connection = nullptr;
        m_userToken.clear();
    }
    m_userToken.clear();
    m_state = 0;
}

CErrorInfo UfxApi::ReadErrorInfo(IF2UnPacker* u)
{
    CErrorInfo r;
    std::string risk;
    if (u->GetDatasetCount() == 3) {
        u->SetCurrentDatasetByIndex(2);
        u->First();
        if (u->FindColIndex("risk_summary") != -1) risk = u->GetStr("risk_summary");
    }
    u->SetCurrentDatasetByIndex(0);
    u->First();
    r.ErrorCode = u->GetInt("ErrorCode");
    if (u->FindColIndex("ErrorMsg") != -1) {
        r.ErrorMsg = u->GetStr("ErrorMsg");
        if (!risk.empty()) r.ErrorMsg += ",risk_summary=[" + risk + "]";
        else r.ErrorMsg += ",MsgDetail=[" + std::string(u->GetStr("MsgDetail")) + "]";
    }
    return r;
}

CErrorInfo UfxApi::ReadAnswer(int functionNo, int kind, IF2UnPacker* u, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    CErrorInfo r;
    auto holder = boost::make_shared<RwIF2UnPacker>(std::to_string(functionNo));
    holder->LoadIF2UnPackerPackBuf(u->GetPackBuf(), u->GetPackLen());
    answer = holder;
    IF2UnPacker* mine = holder->GetIF2UnPacker();
    if (!mine) {
        QV_LOG_ERROR(kLog, "CallService,RwIF2UnPacker::GetIF2UnPacker IS NULL,functionNo=%d", functionNo);
        return CErrorInfo{-1, "RwIF2UnPacker::GetIF2UnPacker IS NULL"};
    }
    r = AnswerError(kind, mine);
    if (mine->GetDatasetCount() > 1) mine->SetCurrentDatasetByIndex(1);
    return r;
}

CErrorInfo UfxApi::AnswerError(int kind, IF2UnPacker* u)
{
    CErrorInfo r = ReadErrorInfo(u);
    // A business error must not pass for success when its code is 0 or missing.
    if (kind == 1 && r.ErrorCode == 0) {
        r.ErrorCode = -1;
        if (r.ErrorMsg.empty()) r.ErrorMsg = "business error without ErrorCode";
    }
    return r;
}

int UfxApi::send(int functionNo, IF2Packer* packer, CErrorInfo& error, CallProgress* progress)
{
    QV_LOG_DEBUG(kLog, "functionNo=%d,BEG", functionNo);
    if (m_state == 0 || !m_connection) {
        error = CErrorInfo{-1, "UFX API is uninitialized."};
        return 0;
    }
    if (!packer) {
        error = CErrorInfo{-1, "NewPacker fail."};
        return 0;
    }
    const int handle = m_connection->SendBiz(functionNo, packer, 0, 0, 1);
    if (handle <= 0) {
        error = CErrorInfo{handle, m_connection->GetErrorMsg(handle)};
        return 0;
    }
    if (progress) progress->sent = true;
    return handle;
}

CErrorInfo UfxApi::receive(int functionNo, int handle, boost::shared_ptr<RwIF2UnPacker>& answer,
                           const std::function<void(IF2UnPacker*)>* readInPlace, CallProgress* progress)
{
    CErrorInfo r;
    if (!m_connection) return CErrorInfo{-1, "UFX API is uninitialized."};
    void* result = nullptr;
    const int got = m_connection->RecvBiz(handle, &result, m_recvTimeoutMs.load(), 0);
    if (got < 0) {
        r = CErrorInfo{got, m_connection->GetErrorMsg(got)};
    } else if (!result) {
        QV_LOG_ERROR(kLog, "CallService,lpUnPackerOrStr IS NULL,functionNo=%d", functionNo);
        r = CErrorInfo{-1, "IF2UnPacker* IS NULL"};
    } else if (got == 0 || got == 1) {
        IF2UnPacker* u = static_cast<IF2UnPacker*>(result);
        // Traced, the answer keeps going through its own holder, whose lines tell its life.
        const bool inPlace = readInPlace && !Common::Log::isDebugEnabled(kLog);
        if (inPlace) r = AnswerError(got, u);
        if (inPlace && r.ErrorCode == 0) {
            (*readInPlace)(u);
            if (progress) progress->answered = true;
        } else {
            r = ReadAnswer(functionNo, got, u, answer);
            if (progress) progress->answered = answer && answer->GetIF2UnPacker();
        }
    } else if (got == 2) {
        r = CErrorInfo{2, static_cast<const char*>(result)};
        if (progress) progress->answered = true;
    } else {
        r = CErrorInfo{3, m_connection->GetErrorMsg(got)};
    }
    QV_LOG_DEBUG(kLog, "functionNo=%d,END", functionNo);
    return r;
}

CErrorInfo UfxApi::CallService(int functionNo, IF2Packer* packer, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CErrorInfo r;
    const int handle = send(functionNo, packer, r);
    if (handle <= 0) {
        QV_LOG_DEBUG(kLog, "functionNo=%d,END", functionNo);
        return r;
    }
    return receive(functionNo, handle, answer);
}

template <class In>
CErrorInfo UfxApi::callWithToken(int functionNo, const boost::shared_ptr<In>& in,
                                 IF2Packer* (*pack)(const boost::shared_ptr<In>&),
                                 boost::shared_ptr<RwIF2UnPacker>& answer, CallProgress* progress)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != 2) return CErrorInfo{-1, kNotLoggedIn};
    copyField(in->user_token, m_userToken);
    PackerGuard packer(pack(in));
    CErrorInfo r;
    const int handle = send(functionNo, packer.get(), r, progress);
    if (handle <= 0) {
        QV_LOG_DEBUG(kLog, "functionNo=%d,END", functionNo);
        return r;
    }
    return receive(functionNo, handle, answer, nullptr, progress);
}

CErrorInfo UfxApi::StockEntrust_91001(const boost::shared_ptr<UfxEntrust>& in, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    return Entrust(91001, *in, answer);
}

CErrorInfo UfxApi::FuturesEntrust_91004(const boost::shared_ptr<UfxEntrust>& in, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    return Entrust(91004, *in, answer);
}

CErrorInfo UfxApi::Entrust(int functionNo, UfxEntrust& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                           const std::function<void(IF2UnPacker*)>* readInPlace,
                           const std::function<void()>* whileWaiting, CallProgress* progress)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != 2) return CErrorInfo{-1, kNotLoggedIn};
    copyField(in.user_token, m_userToken);
    CErrorInfo r;
    int handle = 0;
    {
        PackerGuard packer(PackEntry(in, functionNo));
        handle = send(functionNo, packer.get(), r, progress);
    } // the packer goes while the gateway works
    if (handle <= 0) {
        QV_LOG_DEBUG(kLog, "functionNo=%d,END", functionNo);
        return r;
    }
    if (whileWaiting) (*whileWaiting)();
    return receive(functionNo, handle, answer, readInPlace, progress);
}

CErrorInfo UfxApi::StockWithdraw_91101(const boost::shared_ptr<_91101_in>& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                                       CallProgress* progress)
{
    return callWithToken<_91101_in>(91101, in, &PackRequest, answer, progress);
}

CErrorInfo UfxApi::FuturesWithdraw_91105(const boost::shared_ptr<_91105_in>& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                                         CallProgress* progress)
{
    return callWithToken<_91105_in>(91105, in, &PackRequest, answer, progress);
}

CErrorInfo UfxApi::CallFields(int functionNo, std::vector<PackField> fields, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != 2) return CErrorInfo{-1, kNotLoggedIn};
    fields.insert(fields.begin(), PackField{"user_token", 'S', 512, 0, m_userToken});
    PackerGuard packer(PackFields(fields));
    return CallService(functionNo, packer.get(), answer);
}

int UfxApi::SendFields(int functionNo, std::vector<PackField> fields, CErrorInfo& error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    error = CErrorInfo{};
    if (m_state != 2) {
        error = CErrorInfo{-1, kNotLoggedIn};
        return 0;
    }
    fields.insert(fields.begin(), PackField{"user_token", 'S', 512, 0, m_userToken});
    PackerGuard packer(PackFields(fields));
    return send(functionNo, packer.get(), error);
}

CErrorInfo UfxApi::ReceiveAnswer(int functionNo, int handle, boost::shared_ptr<RwIF2UnPacker>& answer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return receive(functionNo, handle, answer);
}

std::string UfxApi::RowText(IF2UnPacker* u)
{
    std::string text;
    for (int c = 0; c < u->GetColCount(); ++c) {
        const char* name = u->GetColName(c);
        text += "[";
        text += name;
        text += "]=[";
        if (secretColumn(name)) {
            text += "***";
        } else if (u->GetColType(c) == 'R') {
            int len = 0;
            const char* raw = static_cast<const char*>(u->GetRawByIndex(c, &len));
            if (raw) text += std::string(raw, strnlen(raw, static_cast<std::size_t>(len)));
        } else {
            text += u->GetStrByIndex(c);
        }
        text += "],";
    }
    return text;
}

void UfxApi::LogUnPacker(IF2UnPacker* u, const std::string& info)
{
    if (!u || !Common::Log::isDebugEnabled(kLog)) return;
    const int sets = u->GetDatasetCount();
    for (int d = 0; d < sets; ++d) {
        u->SetCurrentDatasetByIndex(d);
        int row = 0;
        for (u->First(); !u->IsEOF(); u->Next())
            QV_LOG_DEBUG(kLog, "[info]=[%s],[ds]=[%d(%d)],[row]=[%d(%d)],%s", info.c_str(), d, sets - 1, ++row,
                         u->GetRowCount(), RowText(u).c_str());
    }
    if (sets > 1) u->SetCurrentDatasetByIndex(1);
    u->First();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
