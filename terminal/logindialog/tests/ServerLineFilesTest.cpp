#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <gtest/gtest.h>

namespace {

struct StationCase {
    const char* name;
    const char* xml;
    bool read;
    int lines;
};

} // namespace

TEST(ServerLineFilesTest, StationTable)
{
    const StationCase cases[] = {
        {"lines in order, others skipped",
         "<S><L LinkNamePush=\"A\" LinkNameEn=\"a\" IPAdressPush=\"1.2.3.4\" LinkStatePush=\"2\"/><X/>"
         "<L LinkNamePush=\"B\"/></S>",
         true, 2},
        {"only elements without the name", "<S><L IPAdressPush=\"1.2.3.4\"/></S>", true, 0},
        {"root without children", "<S/>", false, 0},
        {"empty", "", false, 0},
        {"malformed", "<S><L LinkNamePush=\"A\"></S>", false, 0},
    };
    for (const StationCase& c : cases) {
        QVector<LinkModel> lines(1);
        const bool read = ServerLineFiles::readStation(QByteArray(c.xml), lines);
        EXPECT_EQ(read, c.read) << c.name;
        if (read) {
            EXPECT_EQ(lines.size(), c.lines) << c.name;
        } else {
            EXPECT_EQ(lines.size(), 1) << c.name << ": a failed read leaves the list";
        }
    }
    QVector<LinkModel> lines;
    ASSERT_TRUE(ServerLineFiles::readStation(QByteArray(cases[0].xml), lines));
    EXPECT_EQ(lines[0].getLinekName(), QStringLiteral("A"));
    EXPECT_EQ(lines[0].getLinekNameEn(), QStringLiteral("a"));
    EXPECT_EQ(lines[0].getLineIP(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(lines[0].getState(), 2);
    // An entity of a document type is never expanded into an address.
    ASSERT_TRUE(ServerLineFiles::readStation(
        "<!DOCTYPE S [<!ENTITY e \"127.0.0.9\">]><S><L LinkNamePush=\"A\" IPAdressPush=\"&e;\"/></S>", lines));
    EXPECT_NE(lines[0].getLineIP(), QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(ServerLineFiles::readStation(QByteArray(cases[0].xml), lines));
    // A line without a state has state 0 and no state text.
    EXPECT_EQ(lines[1].getState(), 0);
    EXPECT_TRUE(lines[1].getDisplayState().isEmpty());
    EXPECT_TRUE(lines[1].getLinekNameEn().isEmpty());
}

TEST(ServerLineFilesTest, BottomConfigGroupsByTheShowTypeAttribute)
{
    IndexInfo info;
    ASSERT_TRUE(ServerLineFiles::readBottomConfig(
        "<B><AllIndex showType=\"area\" maxNumOnceShow=\"3\">"
        "<I exchange=\"SSE\" code=\"000001\" name=\"n\" name_en=\"e\" area=\"CN\" continent=\"Asia\" batchNo=\"1\"/>"
        "<I exchange=\"HKEX\" code=\"HSI\" area=\"HK\"/><I exchange=\"SZSE\" code=\"399001\" area=\"CN\"/>"
        "<I exchange=\"NYSE\" code=\"DJI\" area=\"\"/><I exchange=\"X\" code=\"no-area\"/><I code=\"skipped\"/>"
        "</AllIndex></B>",
        info));
    EXPECT_EQ(info.showType, QStringLiteral("area"));
    EXPECT_EQ(info.maxNumOnceShow, QStringLiteral("3"));
    ASSERT_EQ(info.indexMap.value(QStringLiteral("CN")).size(), 2);
    EXPECT_EQ(info.indexMap.value(QStringLiteral("CN"))[1].code, QStringLiteral("399001"));
    EXPECT_EQ(info.indexMap.value(QStringLiteral("CN"))[0].name_en, QStringLiteral("e"));
    EXPECT_EQ(info.indexMap.value(QStringLiteral("HK")).size(), 1);
    EXPECT_EQ(info.indexMap.value(QString()).size(), 1);            // present but empty
    EXPECT_EQ(info.indexMap.value(QStringLiteral("defaultOrder")).size(), 1); // absent
    EXPECT_EQ(info.indexMap.size(), 4);

    // No showType: everything under "defaultOrder"; of two "AllIndex" the last stays.
    ASSERT_TRUE(ServerLineFiles::readBottomConfig("<B><AllIndex showType=\"area\"><I exchange=\"SSE\" area=\"CN\"/>"
                                                  "</AllIndex><AllIndex><I exchange=\"SSE\" area=\"CN\"/>"
                                                  "<I exchange=\"HKEX\"/></AllIndex></B>",
                                                  info));
    EXPECT_EQ(info.indexMap.keys(), QStringList{QStringLiteral("defaultOrder")});
    EXPECT_EQ(info.indexMap.value(QStringLiteral("defaultOrder")).size(), 2);

    for (const char* bad : {"", "<B>", "<B/>", "<B><Other/></B>"}) {
        IndexInfo kept = info;
        EXPECT_FALSE(ServerLineFiles::readBottomConfig(QByteArray(bad), kept)) << bad;
        EXPECT_EQ(kept.indexMap.size(), 1) << bad;
    }
}

TEST(ServerLineFilesTest, ServerNamesBecomePlainFileNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"avatar/1.png", "1.png"}, {"1.png", "1.png"},     {"../../etc/passwd", "passwd"},
        {"a/..", ""},              {"a/.", ""},            {"dir/", ""},
        {"", ""},                  {"a\\b.png", ""},       {"x\ny.png", ""},
        {"/abs/setup.sh", "setup.sh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerLineFiles::plainFileName(QString::fromUtf8(c.first)).toStdString(), c.second) << c.first;
}
