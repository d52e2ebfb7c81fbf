#include <QV_mAgentClient/MonitorAgentClient.h>

#include "LibImpl.h"

MonitorAgentClient::MonitorAgentClient() : m_impl(new QV::Monitor::LibImpl(false, nullptr))
{
}

MonitorAgentClient::MonitorAgentClient(const char* configPath) : m_impl(new QV::Monitor::LibImpl(true, configPath))
{
}

MonitorAgentClient::~MonitorAgentClient()
{
    delete m_impl;
}

std::int32_t MonitorAgentClient::setBaseParams(const std::string& agentAddress, const std::string& libId,
                                               const std::string& alias, const std::string& belongId,
                                               const std::string& machineId)
{
    return m_impl->setBaseParams(agentAddress, libId, alias, belongId, machineId);
}

std::int32_t MonitorAgentClient::setFunctionParams(std::int32_t threadCount, const std::string& separator)
{
    return m_impl->setFunctionParams(threadCount, separator);
}

const std::string& MonitorAgentClient::getCommandSeparator() const
{
    return m_impl->getCommandSeparator();
}

std::int32_t MonitorAgentClient::addFunction(const std::string& key, const std::string& helpText,
                                             CommandFunction handler)
{
    return m_impl->addFunction(key, helpText, std::move(handler));
}

std::int32_t MonitorAgentClient::delFunction(const std::string& key)
{
    return m_impl->delFunction(key);
}

std::int32_t MonitorAgentClient::start()
{
    return m_impl->start();
}

std::int32_t MonitorAgentClient::stop()
{
    return m_impl->stop();
}

std::int32_t MonitorAgentClient::send(const std::string& key, const std::string& value, std::int32_t cacheMode)
{
    return m_impl->send(key, value, cacheMode);
}

std::int32_t MonitorAgentClient::send(const std::map<std::string, std::string>& data, std::int32_t cacheMode)
{
    return m_impl->send(data, cacheMode);
}

void MonitorAgentClient::setReconnectInterval(std::int32_t milliseconds)
{
    m_impl->setReconnectInterval(milliseconds);
}

void MonitorAgentClient::setConfirmTimeout(std::int32_t milliseconds)
{
    m_impl->setConfirmTimeout(milliseconds);
}
