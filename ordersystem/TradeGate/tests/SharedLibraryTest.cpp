#include <ordersystem/TradeGate/TradeGate.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The delivered library stands alone: it loads without QV_Common or QV_Rpc and its factory works.
TEST(SharedLibraryTest, LoadsByItselfAndCreatesAClient)
{
    void* lib = dlopen(TRADEGATE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Factory = QV::TradeGate* (*)();
    auto create = reinterpret_cast<Factory>(dlsym(lib, "_ZN2QV9TradeGate9createApiEv"));
    ASSERT_NE(create, nullptr);
    // The framework code compiled in stays private, so it cannot bind to a loaded QV_Common/QV_Rpc.
    // Functions, and the vtables and type information of its classes too (exported, they bind
    // to the framework library's copies, which AddressSanitizer reports as a one-definition
    // violation in a program that links both).
    for (const char* name : {"_ZN2QV4Base6Common10CompressorC1Ev", "_ZN2QV4Base3Rpc9TcpClient5startEv",
                             "_ZTVN2QV4Base3Rpc9NetSocketE", "_ZTIN2QV4Base3Rpc9NetSocketE",
                             "_ZTVN2QV4Base3Rpc13NetConnectionE"}) {
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    }
    QV::TradeGate* api = create();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->initAddress("127.0.0.1", 1023), -1);
    EXPECT_EQ(api->initAddress("127.0.0.1", 9000), 0);
    EXPECT_EQ(api->start(), -1); // no callback object
    api->stop();
    dlclose(lib);
}

} // namespace
