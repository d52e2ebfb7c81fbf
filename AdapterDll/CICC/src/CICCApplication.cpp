#include "CICCApplication.h"

#include "AdapterCICC.h"
#include "CICCCodes.h"

#include <QV/Base/Common/LogMacros.h>

#include <quickfix/Message.h>

namespace QV {
namespace Base {
namespace Adapter {

void CICCApplication::onCreate(const FIX::SessionID&)
{
    QV_LOG_INFO(CICCCodes::kLog, "--CICC--on create");
}

void CICCApplication::onLogon(const FIX::SessionID&)
{
    m_owner.sessionLogon(m_run);
}

void CICCApplication::onLogout(const FIX::SessionID&)
{
    m_owner.sessionLogout(m_run);
}

void CICCApplication::toAdmin(FIX::Message&, const FIX::SessionID&)
{
}

void CICCApplication::toApp(FIX::Message&, const FIX::SessionID&) throw(FIX::DoNotSend)
{
}

void CICCApplication::fromAdmin(const FIX::Message& message, const FIX::SessionID&)
    throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::RejectLogon)
{
    if (!m_owner.current(m_run)) return;
    if (!message.getHeader().isSetField(35) || message.getHeader().getField(35) != "3") return;
    std::string text = "--CICC--receive session reject:";
    if (message.isSetField(371)) text += "ref tag id:" + message.getField(371) + ",";
    if (message.isSetField(372)) text += "msg type:" + message.getField(372) + ",";
    if (message.isSetField(58)) text += "type:" + message.getField(58);
    QV_LOG_WARN(CICCCodes::kLog, "%s", text.c_str());
}

void CICCApplication::fromApp(const FIX::Message& message, const FIX::SessionID&)
    throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::UnsupportedMessageType)
{
    if (!m_owner.current(m_run)) return;
    // Nothing the adapter does with a message may end QuickFIX's session thread.
    try {
        m_owner.dispatch(message);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(CICCCodes::kLog, "--CICC--handling a message raised: %s", e.what());
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
