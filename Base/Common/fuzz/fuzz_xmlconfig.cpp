// XML configuration files (the adapter factory's and the host's): any text is loaded or
// refused, and every kind of look-up reads within it.
#include <QV/Base/Common/XmlConfig.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QV::Base::Common::XmlConfig config;
    if (config.loadText(std::string(reinterpret_cast<const char*>(data), size)) != 0) return 0;
    for (const char* path : {"/configure/adapters/trade", "/configure/item", "/a", "", "/", "//", "/configure//x",
                             "configure/adapters/trade", "/configure/adapters/"}) {
        config.getString(path, "d");
        config.getInt(path, 1);
        config.getDouble(path, 1.5);
        config.getBool(path, true);
    }
    return 0;
}
