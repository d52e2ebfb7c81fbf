#include <gtest/gtest.h>

#include <QApplication>

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           // A quote interface still held by a singleton at exit leaves its link to the process's
           // end on purpose (QuoteGate's exit handling).
           "leak:keepToTheEnd\n";
}

namespace {

// One QApplication for the whole test program (fonts for the word wrap, event loops for the
// queued deliveries), created before the first test runs and kept to the end.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikBLL_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
    }

private:
    static inline QApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
