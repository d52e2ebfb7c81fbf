#include <ordersystem/Comm/Protocol.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes header(uint8_t chain, uint32_t itemCount, uint32_t lengthField = 0, int32_t msgId = 0x100001)
{
    Bytes b(32, 0);
    b[0] = 1;
    b[16] = chain;
    b[17] = 'L';
    std::memcpy(&b[20], &itemCount, 4);
    std::memcpy(&b[24], &lengthField, 4);
    std::memcpy(&b[28], &msgId, 4);
    return b;
}

void append(Bytes& b, const void* p, size_t n)
{
    const auto* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
}

void appendItem(Bytes& b, uint16_t id, uint16_t len, unsigned char fill = 0xAB, size_t actual = SIZE_MAX)
{
    proto::StructHeader h{id, len};
    append(b, &h, sizeof h);
    b.insert(b.end(), actual == SIZE_MAX ? len : actual, fill);
}

std::string decodeError(const Bytes& b)
{
    try {
        proto::decodePackage(b.data(), static_cast<uint32_t>(b.size()));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(EncoderTest, LoginRequestMatchesWorkedExampleByteForByte)
{
    QV::ReqUserLoginField login;
    std::memset(&login, 0x5A, sizeof login);
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 7);
    enc->add(login);

    const Bytes expectedHead = {0x01, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x4C, 0, 0,
        0x01, 0, 0, 0, 0xD4, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x07, 0, 0, 0, 0x02, 0x00, 0xCC, 0x00};
    ASSERT_EQ(enc->size(), 244u);
    EXPECT_EQ(Bytes(enc->data(), enc->data() + 40), expectedHead);
    EXPECT_EQ(0, std::memcmp(enc->data() + 40, &login, sizeof login));
}

TEST(EncoderTest, NegativeRequestIdIsSignExtendedIntoSeq)
{
    auto enc = QV::Encoder::create(QV::MSG_REQ_QRY_PARAM, -1);
    QV::QryParamField p{};
    enc->add(p);
    ASSERT_EQ(enc->size(), 41u); // odd record sizes are not padded
    EXPECT_EQ(Bytes(enc->data() + 8, enc->data() + 16), Bytes(8, 0xFF));
    EXPECT_EQ(Bytes(enc->data() + 32, enc->data() + 36), Bytes(4, 0xFF));
}

TEST(EncoderTest, RoundTripsThroughDecoder)
{
    QV::ReqCondOrderInsert rec{};
    rec.Vol = 300;
    auto enc = QV::Encoder::create(QV::MSG_REQ_COND_ORDER_UPDATE, -5);
    enc->add(QV::ReqCondOrderInsert::UpdateStructId, rec);
    enc->setLast(false);
    auto pkg = proto::decodePackage(enc->data(), static_cast<uint32_t>(enc->size()));
    EXPECT_EQ(pkg->requestId, -5);
    EXPECT_EQ(pkg->header->msgId, QV::MSG_REQ_COND_ORDER_UPDATE);
    EXPECT_NE(pkg->header->last, 'L');
    ASSERT_EQ(pkg->items.size(), 1u);
    EXPECT_EQ(pkg->items[0].head->structId, 100);
    EXPECT_EQ(pkg->items[0].head->length, sizeof rec);
    EXPECT_EQ(pkg->header->length, 8 + sizeof rec);
}

// A kept encoder and a kept package carry nothing over from the package before.
TEST(EncoderTest, RestartedEncoderAndKeptPackageMatchFreshOnes)
{
    QV::ReqCondOrderInsert rec{};
    rec.Vol = 300;
    QV::Encoder kept(0, 0);
    proto::Package pkg;
    kept.restart(QV::MSG_REQ_COND_ORDER_UPDATE, -5);
    kept.add(QV::ReqCondOrderInsert::UpdateStructId, rec);
    kept.add(QV::ReqCondOrderInsert::UpdateStructId, rec);
    kept.setLast(false);
    proto::decodePackage(kept.data(), static_cast<uint32_t>(kept.size()), pkg);
    ASSERT_EQ(pkg.items.size(), 2u);

    kept.restart(QV::MSG_REQ_USER_LOGIN, 7);
    kept.add(rec);
    auto fresh = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 7);
    fresh->add(rec);
    EXPECT_EQ(kept.buffer(), fresh->buffer());
    proto::decodePackage(kept.data(), static_cast<uint32_t>(kept.size()), pkg);
    EXPECT_EQ(pkg.requestId, 7);
    EXPECT_EQ(pkg.header->last, 'L');
    ASSERT_EQ(pkg.items.size(), 1u);
    EXPECT_EQ(pkg.items[0].head->structId, QV::ReqCondOrderInsert::StructId);
}

TEST(EncoderTest, WipeLeavesNoByteOfASecret)
{
    QV::ReqUserLoginField login{};
    std::strcpy(login.Password, "s3cret");
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 7);
    enc->add(login);
    const size_t size = enc->size();
    enc->wipe();
    EXPECT_EQ(enc->size(), size);
    EXPECT_EQ(Bytes(enc->data(), enc->data() + size), Bytes(size, 0));
}

TEST(EncoderTest, SessionItemHeadIsIdAndSize)
{
    QV::Encoder enc(QV::MSG_REQ_USER_LOGIN, 0);
    enc.setChain(proto::CHAIN_NONE);
    QV::SessionField session{};
    enc.add(session);
    EXPECT_EQ(Bytes(enc.data() + 32, enc.data() + 36), (Bytes{0x3A, 0x00, 0x10, 0x00}));
}

TEST(DecodeTest, ShortBodiesThrowTheNeedLenText)
{
    struct Case {
        const char* name;
        Bytes body;
        std::string error;
    };
    Bytes chain1 = header(1, 0);
    Bytes itemHeadCut = header(3, 1);
    itemHeadCut.push_back(2);
    Bytes itemRunsPast = header(3, 1);
    appendItem(itemRunsPast, 5, 200, 0, 150);
    Bytes secondItemMissing = header(0, 2);
    appendItem(secondItemMissing, 5, 4);
    const Case cases[] = {
        {"20-byte body", Bytes(20, 0), "invalid package length 20, pos: 0, need_len: 32"},
        {"chain 1 without request id", chain1, "invalid package length 32, pos: 32, need_len: 4"},
        {"item head cut", itemHeadCut, "invalid package length 33, pos: 32, need_len: 4"},
        {"item runs past the end", itemRunsPast, "invalid package length 186, pos: 36, struct_len: 200"},
        {"declared count beyond the items", secondItemMissing, "invalid package length 40, pos: 40, need_len: 4"},
        {"empty body", Bytes(), "invalid package length 0, pos: 0, need_len: 32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeError(c.body), c.error) << c.name;
    }
}

TEST(DecodeTest, HeaderFieldsThatAreNotExaminedDoNotMatter)
{
    // chain 0: no request id; item count 0 with trailing bytes; a wrong length field.
    Bytes b = header(0, 0, 9999);
    b.insert(b.end(), 13, 0x77);
    auto pkg = proto::decodePackage(b.data(), static_cast<uint32_t>(b.size()));
    EXPECT_EQ(pkg->requestId, 0);
    EXPECT_TRUE(pkg->items.empty());

    Bytes c = header(3, 1, 12345);
    appendItem(c, 9, 3);
    pkg = proto::decodePackage(c.data(), static_cast<uint32_t>(c.size()));
    EXPECT_EQ(pkg->requestId, 0);
    ASSERT_EQ(pkg->items.size(), 1u);
    EXPECT_EQ(pkg->items[0].data, c.data() + 36); // head taken from offset 32
}

TEST(DecodeTest, HugeItemCountIsBoundedByTheBody)
{
    Bytes b = header(2, 0xFFFFFFFFu);
    int32_t id = 4;
    append(b, &id, 4);
    appendItem(b, 1, 0);
    EXPECT_EQ(decodeError(b), "invalid package length 40, pos: 40, need_len: 4");
}

TEST(StructDataTest, ShortItemIsZeroPaddedAndLongItemIsCut)
{
    Bytes b = header(2, 3);
    int32_t id = 1;
    append(b, &id, 4);
    appendItem(b, 1, 130, 0x31);
    appendItem(b, 1, 0);
    appendItem(b, 15, 300, 0x42);
    auto pkg = proto::decodePackage(b.data(), static_cast<uint32_t>(b.size()));

    auto info = proto::findStructData<QV::RspInfoField>(pkg->items, 1); // the first of two
    ASSERT_TRUE(info);
    const auto* raw = reinterpret_cast<const unsigned char*>(info.get());
    EXPECT_EQ(raw[129], 0x31);
    EXPECT_EQ(raw[130], 0);
    EXPECT_EQ(raw[131], 0);

    std::vector<std::shared_ptr<QV::RspInfoField>> all;
    proto::collectStructData(pkg->items, 1, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->ErrorID, 0); // a 0-byte item gives an all-zero record

    auto pos = proto::findStructData<QV::PositionField>(pkg->items, 15);
    ASSERT_TRUE(pos);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(pos.get())[271], 0x42);
    EXPECT_FALSE(proto::findStructData<QV::PositionField>(pkg->items, 16));
}

TEST(StructDataTest, RawViewNeverReachesPastTheBody)
{
    // The last item is shorter than its record: the view must be a padded copy, not the body.
    Bytes b = header(0, 2);
    appendItem(b, 64, 48, 0x11);
    appendItem(b, 64, 10, 0x22);
    auto pkg = proto::decodePackage(b.data(), static_cast<uint32_t>(b.size()));
    proto::RawRecords holder;
    std::vector<const QV::IPOInstrumentQtyField*> rows;
    proto::collectRawStructData(pkg->items, 64, rows, holder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(rows[0]), pkg->items[0].data); // in place
    EXPECT_EQ(rows[1]->Data[9], 0x22);
    EXPECT_EQ(rows[1]->Data[10], 0);
    EXPECT_EQ(rows[1]->Data[47], 0);
    EXPECT_EQ(proto::findRawStructData<QV::RspInfoField>(pkg->items, 1, holder), nullptr);
}

} // namespace
