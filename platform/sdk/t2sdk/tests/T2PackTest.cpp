// The stand-in's packer and unpacker: what one packs the other reads, and damaged buffers
// are refused rather than read past their end.
#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string packSample()
{
    IF2Packer* p = NewPacker(2);
    p->AddRef();
    p->BeginPack();
    p->AddField("ErrorCode", 'I', 8, 0);
    p->AddField("ErrorMsg", 'S', 255, 0);
    p->AddInt(0);
    p->AddStr("\xb3\xc9\xb9\xa6"); // GBK for "success"
    p->NewDataset("rows", 0);
    p->AddField("stock_code", 'S', 16, 0);
    p->AddField("entrust_price", 'D', 15, 4);
    p->AddField("price_type", 'C', 1, 0);
    for (int i = 0; i < 3; ++i) {
        p->AddStr(("60000" + std::to_string(i)).c_str());
        p->AddDouble(10.5 + i);
        p->AddChar('a');
    }
    p->EndPack();
    std::string out(static_cast<const char*>(p->GetPackBuf()), std::size_t(p->GetPackLen()));
    p->FreeMem(p->GetPackBuf());
    p->Release();
    return out;
}

TEST(T2Pack, UnpackerReadsWhatThePackerWrote)
{
    std::string bytes = packSample();
    IF2UnPacker* u = NewUnPacker(&bytes[0], static_cast<unsigned int>(bytes.size()));
    ASSERT_NE(nullptr, u);
    u->AddRef();
    EXPECT_EQ(2, u->GetDatasetCount());
    EXPECT_EQ(0, u->GetInt("ErrorCode"));
    EXPECT_STREQ("\xe6\x88\x90\xe5\x8a\x9f", u->GetStr("ErrorMsg")); // converted to UTF-8
    u->SetCurrentDatasetByIndex(1);
    EXPECT_EQ(3, u->GetRowCount());
    int row = 0;
    for (u->First(); !u->IsEOF(); u->Next(), ++row) {
        EXPECT_EQ("60000" + std::to_string(row), u->GetStr("stock_code"));
        EXPECT_DOUBLE_EQ(10.5 + row, u->GetDouble("entrust_price"));
        EXPECT_EQ('a', u->GetChar("price_type"));
    }
    EXPECT_EQ(3, row);
    EXPECT_EQ(-1, u->FindColIndex("absent"));
    EXPECT_EQ(0, u->GetInt("absent"));
    u->Release();
    EXPECT_EQ(0, T2Standin_LiveObjects());
}

TEST(T2Pack, RefusesCutOverlongAndForgedBuffers)
{
    const std::string good = packSample();
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::string bytes = good.substr(0, cut);
        EXPECT_EQ(nullptr, NewUnPacker(bytes.empty() ? nullptr : &bytes[0], static_cast<unsigned int>(bytes.size())))
            << cut;
    }
    std::string longer = good + "x";
    EXPECT_EQ(nullptr, NewUnPacker(&longer[0], static_cast<unsigned int>(longer.size())));
    // A row count far beyond the bytes present.
    std::string forged = good;
    const std::size_t rowsAt = forged.rfind(std::string("\x03\x00\x00\x00", 4));
    ASSERT_NE(std::string::npos, rowsAt);
    forged[rowsAt + 3] = '\x7f';
    EXPECT_EQ(nullptr, NewUnPacker(&forged[0], static_cast<unsigned int>(forged.size())));
    EXPECT_EQ(0, T2Standin_LiveObjects());
}

// The layout byte for byte: texts and cells as length and bytes, doubles as "%.17g", a
// short last row filled with empty cells, fields after a value refused.
std::string u32(uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)}; }
std::string txt(const std::string& t) { return u32(static_cast<uint32_t>(t.size())) + t; }
std::string col(const std::string& name, char type, int width, int scale)
{
    return txt(name) + type + u32(static_cast<uint32_t>(width)) + u32(static_cast<uint32_t>(scale));
}

TEST(T2Pack, PackerWritesTheLayoutByteForByte)
{
    IF2Packer* p = NewPacker(2);
    p->AddRef();
    for (int round = 0; round < 2; ++round) { // a packer used again starts afresh
        p->BeginPack();
        p->AddField("n", 'I', 8, 0);
        p->AddField("d", 'D', 15, 4);
        p->AddInt(-42);
        p->AddDouble(0.1);
        p->AddInt(7);
        EXPECT_EQ(-1, p->AddField("late", 'S', 1, 0));
        p->NewDataset("rows", 3);
        p->AddField("c", 'C', 1, 0);
        p->AddField("r", 'R', 4, 0);
        p->AddChar(0);
        p->AddRaw("a\0b", 3);
        p->AddDouble(1e21);
        p->AddStr(nullptr);
        p->NewDataset("empty", 0);
        EXPECT_EQ(-1, p->AddStr("no field"));
        p->EndPack();
        const std::string expected = "T2P1" + u32(3) +
            txt("") + u32(0) + u32(2) + col("n", 'I', 8, 0) + col("d", 'D', 15, 4) + u32(2) +
                txt("-42") + txt("0.10000000000000001") + txt("7") + txt("") +
            txt("rows") + u32(3) + u32(2) + col("c", 'C', 1, 0) + col("r", 'R', 4, 0) + u32(2) +
                txt("") + txt(std::string("a\0b", 3)) + txt("1e+21") + txt("") +
            txt("empty") + u32(0) + u32(0) + u32(0);
        EXPECT_EQ(expected, std::string(static_cast<const char*>(p->GetPackBuf()), std::size_t(p->GetPackLen()))) << round;
        p->FreeMem(p->GetPackBuf());
    }
    p->Release();
    EXPECT_EQ(0, T2Standin_LiveObjects());
}

} // namespace
