#pragma once

// The start of a widget library's test program, included by its one test-main source:
// QV_WIDGET_TEST_MAIN(program, tag, texts) sets up one QApplication for the whole program on the
// offscreen platform (unless another is asked for), a private runtime folder, the terminal's
// texts from the given language file, the framework log into a file of the run, and keeps the
// offscreen platform's notes about what it cannot do off stderr.

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/Log.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace QV::Testing {

class WidgetTestEnvironment : public ::testing::Environment {
public:
    WidgetTestEnvironment(const char* program, const char* tag, const char* texts)
        : m_program(program), m_tag(tag), m_texts(texts)
    {
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // Qt wants a private runtime folder and says so on stderr when there is none.
            const std::string runtime = ::testing::TempDir() + "qv-" + m_tag + "-runtime-" + std::to_string(::getuid());
            ::mkdir(runtime.c_str(), 0700);
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
        }
        static int argc = 1;
        static std::string name;
        name = m_program;
        static char* argv[] = {name.data(), nullptr};
        if (!QApplication::instance()) app() = new QApplication(argc, argv);
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QString::fromUtf8(m_texts));
        previousHandler() = qInstallMessageHandler(&dropPlatformNotes);
        // The framework log into a file of the run, as the terminal configures it.
        const std::string base = ::testing::TempDir() + "qv-" + m_tag + "-" + std::to_string(::getpid());
        std::ofstream(base + ".xml") << "<?xml version=\"1.0\"?>\n"
                                        "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
                                        "  <appender name=\"f\" class=\"org.apache.log4j.FileAppender\"><param name=\"File\" value=\""
                                     << base << ".log"
                                     << "\"/><layout class=\"org.apache.log4j.PatternLayout\"><param name=\"ConversionPattern\" "
                                        "value=\"%p %m%n\"/></layout></appender>\n"
                                        "  <root><priority value=\"info\"/><appender-ref ref=\"f\"/></root>\n"
                                        "</log4j:configuration>\n";
        QV::Base::Common::Log::init((base + ".xml").c_str());
    }

private:
    // The offscreen platform says what it cannot do for a shown test window (size limits,
    // raising, grabbing the mouse or keyboard of a popup); a window on a real screen does not.
    static void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("This plugin does not support"))) return;
        if (previousHandler()) previousHandler()(type, context, message);
    }
    static QtMessageHandler& previousHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QApplication*& app()
    {
        static QApplication* instance = nullptr;
        return instance;
    }

    std::string m_program;
    std::string m_tag;
    const char* m_texts;
};

} // namespace QV::Testing

// Read by the leak checker of sanitizer builds: fontconfig keeps its caches until exit, and
// the offscreen platform keeps its screen and the platform windows of shown top levels.
#define QV_WIDGET_TEST_MAIN(program, tag, texts)                                                              \
    extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()              \
    {                                                                                                         \
        return "leak:libfontconfig.so\n"                                                                      \
               "leak:libqoffscreen.so\n"                                                                      \
               "leak:QPlatformWindow::QPlatformWindow\n";                                                     \
    }                                                                                                         \
    namespace {                                                                                               \
    const auto* const qvWidgetTestEnvironment =                                                               \
        ::testing::AddGlobalTestEnvironment(new QV::Testing::WidgetTestEnvironment(program, tag, texts));     \
    }
