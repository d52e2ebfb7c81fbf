#include "RowKeyOrder.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <random>

namespace {

QList<QString> keys(std::initializer_list<const char*> list)
{
    QList<QString> out;
    for (const char* k : list) out.append(QString::fromLatin1(k));
    return out;
}

TEST(RowKeyOrder, PlacesAnsweredKeysFromTheFirstPosition)
{
    struct Case {
        const char* what;
        QList<QString> start;
        int first;
        QList<QString> answer;
        QList<QString> expected;
    } cases[] = {
        {"whole answer", keys({"a", "b", "c", "d"}), 0, keys({"d", "c", "b", "a"}), keys({"d", "c", "b", "a"})},
        {"fewer items than the window", keys({"a", "b", "c", "d"}), 1, keys({"d"}), keys({"a", "d", "c", "b"})},
        {"longer than the list", keys({"a", "b", "c"}), 2, keys({"a", "b", "c"}), keys({"c", "b", "a"})},
        {"unknown key keeps its place", keys({"a", "b", "c"}), 0, keys({"x", "c"}), keys({"a", "c", "b"})},
        {"repeat is skipped", keys({"a", "b", "c"}), 0, keys({"c", "c", "a"}), keys({"c", "b", "a"})},
        {"start past the end", keys({"a", "b"}), 5, keys({"b", "a"}), keys({"a", "b"})},
    };
    for (Case& c : cases) {
        RowKeyOrder::place(c.start, c.first, c.answer);
        EXPECT_EQ(c.start, c.expected) << c.what;
    }
}

// Whatever the answers hold (stale windows, repeats, unknown keys), the list keeps every key
// exactly once.
TEST(RowKeyOrder, RandomAnswersKeepThePermutation)
{
    std::mt19937 random(63);
    QList<QString> list;
    for (int i = 0; i < 300; ++i) list.append(QStringLiteral("HKEX%1").arg(i, 5, 10, QLatin1Char('0')));
    const QSet<QString> all(list.begin(), list.end());
    for (int round = 0; round < 2000; ++round) {
        QList<QString> answer;
        const int n = int(random() % 80);
        for (int i = 0; i < n; ++i) {
            const unsigned pick = random() % 400;  // a quarter are unknown keys
            answer.append(QStringLiteral("HKEX%1").arg(pick, 5, 10, QLatin1Char('0')));
        }
        RowKeyOrder::place(list, int(random() % 320), answer);
        ASSERT_EQ(list.size(), 300);
        ASSERT_EQ(QSet<QString>(list.begin(), list.end()), all) << "round " << round;
    }
}

} // namespace
