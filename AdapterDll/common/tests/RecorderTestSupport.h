#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace RecorderTest {

// A temporary folder removed with the fixture.
struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/qv_recorders_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

inline std::vector<std::string> lines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

inline std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    std::stringstream s(line);
    while (std::getline(s, cell, ',')) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

template <class T>
T record(QV::Base::Adapter::MsgType type, int exchange, const char* code)
{
    T r;
    std::memset(&r, 0, sizeof r);
    r.m_type = type;
    r.m_length = sizeof r;
    std::memcpy(r.m_source, "TEST", 4);
    r.m_instrumentKey.m_exchangeID = static_cast<QV::Base::Adapter::Exchange>(exchange);
    std::strncpy(r.m_instrumentKey.m_instrumentID, code, sizeof r.m_instrumentKey.m_instrumentID - 1);
    r.m_tradingDay = 20240102;
    r.m_updateTime = 93000120;
    return r;
}

} // namespace RecorderTest
