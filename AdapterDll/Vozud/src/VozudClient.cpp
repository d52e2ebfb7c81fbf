#include "VozudText.h"
#include "VozudClient.h"

#include "AdapterVozud_Trade.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <sstream>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
} // namespace

VozudClient::VozudClient(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& addresses,
                         AdapterVozud_Trade* owner)
    : Rpc::TcpClientRaw(engine->netIO(), addresses), m_owner(owner)
{
}

VozudClient::~VozudClient() = default;

int VozudClient::start()
{
    return Rpc::TcpClientRaw::start();
}

void VozudClient::onConnected()
{
    Rpc::TcpClientRaw::onConnected();
    // Bytes of an earlier connection belong to no frame of this one.
    m_cutter.clear();
    m_owner->onRspFrontConnected("", "");
    QV_LOG_INFO(kLog, "--Vozud--onConnected");
}

void VozudClient::onDisconnected(const boost::system::error_code& ec)
{
    m_owner->onRspFrontDisconnected("", "", 0);
    Rpc::TcpClientRaw::onDisconnected(ec);
}

void VozudClient::onDataReceived(void* data, unsigned int length)
{
    m_cutter.append(data, length);
    const char* body = nullptr;
    int32_t n = 0;
    for (;;) {
        const VozudFrameCutter::Next next = m_cutter.next(body, n);
        if (next == VozudFrameCutter::Next::NeedMore) break;
        if (next == VozudFrameCutter::Next::Bad) {
            // A length that no frame has leaves the stream out of step: nothing after it can
            // be trusted, so the connection goes and a new one starts in step.
            QV_LOG_ERROR(kLog, "--Vozud--received a packet, len:%d; not a frame, dropping the connection",
                         m_cutter.badLength());
            m_cutter.clear();
            close();
            reportDisconnected(boost::asio::error::connection_aborted);
            return;
        }
        m_owner->onPackage(body, static_cast<unsigned int>(n));
    }
    m_cutter.compact();
}

void VozudClient::onSendingHeartbeat()
{
    std::string text;
    buildMessage("order_action:keep_alive", "1", {}, text);
    m_owner->sendData(text);
    QV_LOG_INFO(kLog, "--Vozud--onSendingHeartbeat");
}

void VozudClient::buildMessage(const std::string& type, const std::string& msgnum, const VozudFields& fields,
                               std::string& out)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("message");
    root.append_attribute("type").set_value(type.c_str());
    root.append_attribute("msgnum").set_value(msgnum.c_str());
    for (const auto& f : fields)
        root.append_child(f.first.c_str()).append_child(pugi::node_pcdata).set_value(f.second.c_str());
    out.clear();
    StringWriter writer(out);
    doc.save(writer, "    ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
}

bool VozudClient::parse(const char* text, std::size_t length, pugi::xml_document& doc)
{
    const pugi::xml_parse_result r = doc.load_buffer(text, length, pugi::parse_default, pugi::encoding_utf8);
    return r && doc.document_element();
}

bool VozudClient::getTypeAndMsgnum(const std::string& text, std::string& type, std::string& msgnum)
{
    pugi::xml_document doc;
    parse(text.data(), text.size(), doc);
    const pugi::xml_node root = doc.document_element();
    if (!root) return false;
    type = root.attribute("type").value();
    msgnum = root.attribute("msgnum").value();
    return true;
}

bool VozudClient::getChildText(const std::string& text, const char* name, std::string& out)
{
    if (!name) return false;
    pugi::xml_document doc;
    parse(text.data(), text.size(), doc);
    return childText(doc.document_element(), name, out);
}

bool VozudClient::childText(const pugi::xml_node& node, const char* name, std::string& out)
{
    if (!node || !name) return false;
    const pugi::xml_node child = node.child(name);
    if (!child) return false;
    const pugi::xml_node first = child.first_child();
    out = (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) ? toInternalText(first.value())
                                                                                  : std::string();
    return true;
}

std::string VozudClient::toInternalText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
