#include <gtest/gtest.h>

#include <QCoreApplication>

// Read by the leak checker of sanitizer builds: a quote interface kept by a singleton lives
// to the process's end on purpose.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:keepToTheEnd\n";
}

namespace {

// One application object for the whole program: the downloads run in local event loops.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "qv_testing_backend_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = new QCoreApplication(argc, argv);
    }

private:
    static inline QCoreApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
