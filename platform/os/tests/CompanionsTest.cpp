#include <PlatformOs/Companions.h>

#include <gtest/gtest.h>

TEST(CompanionsTest, WindowsNamesMapToPathsInTheProgramFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"/opt/station", "CrashReporter.exe", "/opt/station/CrashReporter"},
        {"/opt/station/", "LogShipper.EXE", "/opt/station/LogShipper"},
        {"/opt/station", "SarvikStation", "/opt/station/SarvikStation"},
        {"/opt/station", ".exe", "/opt/station/.exe"},
        {"/opt/station", "../bin/sh.exe", ""},
        {"/opt/station", "..", ""},
        {"", "CrashReporter.exe", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatformOs::companionProgram(c.folder, c.name), c.path) << c.name;
}
