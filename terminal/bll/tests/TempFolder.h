#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder per test, also standing in for the user's configuration folder.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qv-bll-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The URL the settings build: folder, then "/name"; the folder may end in "/".
    std::string urlOf(const std::string& folder, const std::string& name) const
    {
        return "sqlite://file:///" + folder + "/" + name;
    }
    std::string dir;
};
