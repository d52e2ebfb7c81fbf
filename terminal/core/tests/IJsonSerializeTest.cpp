#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>

#include <type_traits>

// What the base itself enforces, checked where it is enforced: at compile time.
namespace {

struct Record : IJsonSerialize {
    void objectToJson(QJsonObject&) const override {}
    void arrayToJson(QJsonArray&) const override {}
    void jsonToObject(const QJsonObject&) override {}
    void jsonToArray(const QJsonArray&) override {}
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
// A record cannot be deleted through the base, and records stay copyable and movable values.
static_assert(!std::is_destructible_v<IJsonSerialize>);
static_assert(std::is_nothrow_move_constructible_v<Record> && std::is_copy_assignable_v<Record>);

} // namespace
