#pragma once

// Private to the adapter's sources: the QuickFIX headers stay out of every other file.
#include <quickfix/Application.h>

namespace QV {
namespace Base {
namespace Adapter {

class AdapterCICC;

// The QuickFIX application of one run of the adapter: hands the session's callbacks to the
// adapter with the run they belong to. QuickFIX's session thread.
class CICCApplication : public FIX::Application {
public:
    CICCApplication(AdapterCICC& owner, unsigned run) : m_owner(owner), m_run(run) {}

    void onCreate(const FIX::SessionID&) override;
    void onLogon(const FIX::SessionID&) override;
    void onLogout(const FIX::SessionID&) override;
    void toAdmin(FIX::Message&, const FIX::SessionID&) override;
    void toApp(FIX::Message&, const FIX::SessionID&) throw(FIX::DoNotSend) override;
    void fromAdmin(const FIX::Message&, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::RejectLogon) override;
    void fromApp(const FIX::Message&, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue,
              FIX::UnsupportedMessageType) override;

private:
    AdapterCICC& m_owner;
    const unsigned m_run;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
