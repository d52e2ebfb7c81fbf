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
    EXPECT_EQ(dlsym(lib, "_ZN2QV4Base6Common10CompressorC1Ev"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN2QV4Base3Rpc9TcpClient5startEv"), nullptr);
    QV::TradeGate* api = create();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->initAddress("127.0.0.1", 1023), -1);
    EXPECT_EQ(api->initAddress("127.0.0.1", 9000), 0);
    EXPECT_EQ(api->start(), -1); // no callback object
    api->stop();
    dlclose(lib);
}

} // namespace
