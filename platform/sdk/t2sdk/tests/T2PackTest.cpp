// The stand-in's packer and unpacker: what one packs the other reads, and damaged buffers
// are refused rather than read past their end.
#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <gtest/gtest.h>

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

} // namespace
