#include <ordersystem/QuoteGate/QuoteGate.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The library loads on its own (no undefined symbols) and offers the factory.
TEST(SharedLibrary, LoadsAndExportsTheFactory)
{
    void* lib = dlopen(QUOTEGATE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "_ZN6kelmos9QuoteGate9createApiEv"), nullptr);
    dlclose(lib);
}

} // namespace
