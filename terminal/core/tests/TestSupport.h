#pragma once

#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <QV/Base/Common/Log.h>

#include <QCoreApplication>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

struct SarvikCoreTestTag;

// The web-service layer's door to the private post operations, opened for the tests.
template <>
struct WebBasisAccess<SarvikCoreTestTag> {
    static void httpsPost(const std::string& host, const std::string& target, QByteArray& body, QByteArray& answer,
                          int& status, bool logAnswer = true)
    {
        WebBasisAPI::httpsPostData(host, target, body, answer, status, logAnswer);
    }
    static void httpPost(const std::string& host, const std::string& target, QByteArray& body, QByteArray& answer,
                         int& status, bool logAnswer = true)
    {
        WebBasisAPI::httpPostData(host, target, body, answer, status, logAnswer);
    }
    static void commonPost(const std::string& host, const std::string& target, QByteArray& body, QByteArray& answer,
                           int& status)
    {
        WebBasisAPI::commonPostData(host, target, body, answer, status, true);
    }
    static void plainPost(const std::string& host, const std::string& target, QByteArray& answer)
    {
        WebBasisAPI::httpPostData(host, target, answer);
    }
    static void parseHost(const std::string& host, std::vector<std::string>& parts, const std::string& port)
    {
        WebBasisAPI::parseHost(host, parts, port);
    }
    static void resumeTransfers() { WebBasisAPI::resumeTransfers(); }
};
using Web = WebBasisAccess<SarvikCoreTestTag>;

// One log file per process (the first configuration of a process wins); each test reads
// only what was written after it started.
class LogCapture {
public:
    LogCapture()
    {
        static const std::string file = [] {
            const std::string f = ::testing::TempDir() + "sarvikcore-log-" + std::to_string(::getpid()) + ".log";
            ::setenv("QV_TEST_LOG_FILE", f.c_str(), 1);
            QV::Base::Common::commonLibInit(QV_TEST_DATA_DIR "/log-config.xml");
            return f;
        }();
        m_file = file;
        std::error_code ec;
        m_start = std::filesystem::exists(m_file, ec) ? std::filesystem::file_size(m_file, ec) : 0;
    }

    std::string text() const
    {
        std::ifstream in(m_file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_start));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }

private:
    std::string m_file;
    std::uintmax_t m_start = 0;
};

inline void ensureTestProcess()
{
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "SarvikCore_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        return true;
    }();
    (void)once;
}

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = ::testing::TempDir() + "sarvikcore-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
