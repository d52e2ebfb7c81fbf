#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

struct Record : IJsonSerialize {
    void objectToJson(QJsonObject& json) const override { json["v"] = value; }
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject& json) override { value = json["v"].toInt(); }
    void jsonToArray(const QJsonArray&) override {}
    int value = 0;
};

// Overrides only three of the four operations, so it stays abstract.
struct Incomplete : IJsonSerialize {
    void objectToJson(QJsonObject&) const override {}
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject&) override {}
};

static_assert(std::is_abstract_v<IJsonSerialize>);
static_assert(std::is_abstract_v<Incomplete>);
static_assert(!std::is_abstract_v<Record>);

} // namespace

TEST(IJsonSerializeTest, PostResultStartsAtZeroAndTravelsWithCopiesAndMoves)
{
    Record source;
    EXPECT_EQ(source.postResult, 0);
    source.postResult = -1;

    Record copied(source);
    Record moved(std::move(Record(source)));
    Record assigned;
    assigned = source;
    Record moveAssigned;
    moveAssigned = std::move(copied);
    EXPECT_EQ(Record(source).postResult, -1);
    EXPECT_EQ(moved.postResult, -1);
    EXPECT_EQ(assigned.postResult, -1);
    EXPECT_EQ(moveAssigned.postResult, -1);
}

TEST(IJsonSerializeTest, DerivedRecordIsReachedThroughTheBase)
{
    Record in;
    in.value = 42;
    QJsonObject json;
    static_cast<const IJsonSerialize&>(in).objectToJson(json);
    Record out;
    static_cast<IJsonSerialize&>(out).jsonToObject(json);
    EXPECT_EQ(out.value, 42);
}
