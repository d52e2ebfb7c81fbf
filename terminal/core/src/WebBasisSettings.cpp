#include <SarvikCore/WebBasisSettings.h>

#include <mutex>

namespace {

std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

WebBasisSettings::Limits& currentLimits()
{
    static WebBasisSettings::Limits l;
    return l;
}

std::string& currentCaFile()
{
    static std::string f;
    return f;
}

} // namespace

WebBasisSettings::Limits WebBasisSettings::limits()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return currentLimits();
}

void WebBasisSettings::setLimits(const Limits& limits)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    currentLimits() = limits;
}

std::string WebBasisSettings::extraCaFile()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return currentCaFile();
}

void WebBasisSettings::setExtraCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    currentCaFile() = path;
}
