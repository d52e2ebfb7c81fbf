#include <PlatformOs/Protect.h>
#include <PlatformOs/UserPaths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Points the user's configuration folder at a fresh temporary folder.
class UserFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qv-os-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(UserFolder, ConfigHomeFollowsXdgAndFallsBackToHome)
{
    EXPECT_EQ(PlatformOs::configHome(), dir_);
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    ::setenv("HOME", "/home/someone/", 1);
    EXPECT_EQ(PlatformOs::configHome(), "/home/someone/.config");
}

TEST(SafePathComponent, EncodesEverythingThatCouldLeaveTheFolder)
{
    const struct {
        const char* name;
        const char* safe;
    } table[] = {
        {"13800138000", "13800138000"},
        {"user.name@mail-1+x_y", "user.name@mail-1+x_y"},
        {"\xe5\xbc\xa0\xe4\xb8\x89", "\xe5\xbc\xa0\xe4\xb8\x89"},
        {"../../etc", "..%2F..%2Fetc"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"", "%"},
        {"a/b", "a%2Fb"},
        {"a?b#c", "a%3Fb%23c"},
        {"100%", "100%25"},
        {"tab\there", "tab%09here"},
        {"new\nline", "new%0Aline"},
        {"back\\slash", "back%5Cslash"},
    };
    for (const auto& row : table) EXPECT_EQ(PlatformOs::safePathComponent(row.name), row.safe) << row.name;
    // Distinct names stay distinct.
    EXPECT_NE(PlatformOs::safePathComponent("a/b"), PlatformOs::safePathComponent("a%2Fb"));
}

TEST_F(UserFolder, SecretsRoundTripAndNeverStandInTheClear)
{
    for (const std::string& secret : {std::string("pa55word"), std::string("\xe5\xaf\x86\xe7\xa0\x81 with spaces"),
                                     std::string(300, 'x'), std::string("a\0b", 3)}) {
        std::string stored;
        ASSERT_TRUE(PlatformOs::protect(secret, stored));
        EXPECT_EQ(stored.compare(0, 3, "v1:"), 0);
        EXPECT_EQ(stored.find(secret), std::string::npos);
        std::string back;
        ASSERT_TRUE(PlatformOs::unprotect(stored, back));
        EXPECT_EQ(back, secret);
    }
    // Each protection draws its own nonce.
    std::string a, b;
    PlatformOs::protect("same", a);
    PlatformOs::protect("same", b);
    EXPECT_NE(a, b);
    // Empty stays empty.
    std::string empty = "x";
    EXPECT_TRUE(PlatformOs::protect("", empty));
    EXPECT_EQ(empty, "");
    EXPECT_TRUE(PlatformOs::unprotect("", empty));

    struct stat st {};
    ASSERT_EQ(::stat(PlatformOs::protectKeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(PlatformOs::protectKeyPath()).size(), 32u);
}

TEST_F(UserFolder, AnotherKeyOrADamagedValueReadsAsEmpty)
{
    std::string stored;
    ASSERT_TRUE(PlatformOs::protect("pa55word", stored));

    std::string back = "left over";
    // Damaged values: a flipped byte, a cut value, a foreign form, stored clear text.
    std::string flipped = stored;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {flipped, stored.substr(0, stored.size() - 4), std::string("v1:!!!!"),
                                   std::string("v1:AAAA"), std::string("pa55word"), std::string("v2:") + stored.substr(3)}) {
        back = "left over";
        EXPECT_FALSE(PlatformOs::unprotect(bad, back)) << bad;
        EXPECT_EQ(back, "");
    }

    // Another user's key (or the key file of another machine).
    {
        std::ofstream out(PlatformOs::protectKeyPath(), std::ios::binary | std::ios::trunc);
        out << std::string(32, 'k');
    }
    EXPECT_FALSE(PlatformOs::unprotect(stored, back));
    EXPECT_EQ(back, "");

    // A key file others can read is not used.
    ASSERT_TRUE(PlatformOs::protect("fresh", stored));
    ::chmod(PlatformOs::protectKeyPath().c_str(), 0644);
    EXPECT_FALSE(PlatformOs::unprotect(stored, back));
    EXPECT_FALSE(PlatformOs::protect("more", stored));

    // A symbolic link in place of the key is not followed.
    fs::remove(PlatformOs::protectKeyPath());
    fs::create_symlink(dir_ + "/elsewhere", PlatformOs::protectKeyPath());
    EXPECT_FALSE(PlatformOs::protect("more", stored));
}

TEST_F(UserFolder, KeyFolderThatOthersCouldWriteOrThatIsALinkIsRefused)
{
    const struct {
        const char* name;
        std::function<void(const std::string& folder)> change;
        bool usable;
    } table[] = {
        {"private", [](const std::string&) {}, true},
        {"readable by all", [](const std::string& f) { ::chmod(f.c_str(), 0755); }, true},
        {"readable by group", [](const std::string& f) { ::chmod(f.c_str(), 0750); }, true},
        {"writable by group", [](const std::string& f) { ::chmod(f.c_str(), 0770); }, false},
        {"writable by all", [](const std::string& f) { ::chmod(f.c_str(), 0777); }, false},
        {"writable by all, sticky", [](const std::string& f) { ::chmod(f.c_str(), 01777); }, false},
        {"writable by others only", [](const std::string& f) { ::chmod(f.c_str(), 0702); }, false},
        {"a link to a private folder",
         [](const std::string& f) {
             fs::rename(f, f + "-target");
             fs::remove(f + "-target/protect.key");
             fs::create_directory_symlink(f + "-target", f);
         },
         false},
        {"a file", [](const std::string& f) {
             fs::remove_all(f);
             std::ofstream(f) << "x";
         },
         false},
    };
    for (const auto& row : table) {
        const std::string home = dir_ + "/" + std::to_string(&row - table);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        std::string stored;
        ASSERT_TRUE(PlatformOs::protect("pa55word", stored)) << row.name;
        const std::string folder = home + "/RWHF";
        row.change(folder);
        std::string back = "left over";
        EXPECT_EQ(PlatformOs::unprotect(stored, back), row.usable) << row.name;
        EXPECT_EQ(back, row.usable ? "pa55word" : "") << row.name;
        std::string more;
        EXPECT_EQ(PlatformOs::protect("more", more), row.usable) << row.name;
        // Nothing is made through a refused folder.
        if (!row.usable) {
            EXPECT_FALSE(fs::exists(folder + "-target/protect.key")) << row.name;
        }
    }
}

// Only root can hand the folder to another user.
TEST_F(UserFolder, KeyFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to change the owner";
    std::string stored;
    ASSERT_TRUE(PlatformOs::protect("pa55word", stored));
    ASSERT_EQ(::chown((dir_ + "/RWHF").c_str(), 65534, 65534), 0);
    std::string back;
    EXPECT_FALSE(PlatformOs::unprotect(stored, back));
    EXPECT_FALSE(PlatformOs::protect("more", stored));
}

TEST_F(UserFolder, RacingFirstUsesAgreeOnOneKey)
{
    std::vector<std::string> stored(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stored.size(); ++i)
        threads.emplace_back([&stored, i] { PlatformOs::protect("secret" + std::to_string(i), stored[i]); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < stored.size(); ++i) {
        std::string back;
        EXPECT_TRUE(PlatformOs::unprotect(stored[i], back));
        EXPECT_EQ(back, "secret" + std::to_string(i));
    }
}
