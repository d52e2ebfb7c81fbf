#pragma once

#include "RawDataFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace QV {
namespace Base {
namespace Common {
namespace testing {

// A fresh folder per test case and process, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::path(::testing::TempDir()) /
                 ("qvdat-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string str() const { return m_path.string(); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Regular file names of a folder, sorted.
inline std::vector<std::string> listFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ReadBack {
    std::vector<std::string> messages;
    std::vector<std::string> timeTexts;
    RawDataFormat::Status end = RawDataFormat::RECORD_END;
};

inline ReadBack readRecords(const std::string& path)
{
    ReadBack out;
    RawDataFileReader reader;
    if (!reader.open(path)) {
        out.end = RawDataFormat::RECORD_READ_ERROR;
        return out;
    }
    RawDataRecord r;
    while ((out.end = reader.next(r)) == RawDataFormat::RECORD_OK) {
        out.messages.emplace_back(r.data, r.size);
        out.timeTexts.emplace_back(r.timeText, RawDataFormat::TIME_TEXT_SIZE);
    }
    return out;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testing
} // namespace Common
} // namespace Base
} // namespace QV
