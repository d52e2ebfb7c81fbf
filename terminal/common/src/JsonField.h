#pragma once

#include <SarvikCommon/JsonKey.h>
#include <SarvikCommon/JsonTextArray.h>
#include <SarvikCommon/JsonTextObject.h>
#include <SarvikCommon/JsonTextValue.h>
#include <SarvikCore/IJsonSerialize.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

// The conversions by which every record writes and reads its keys, in one place.
//
// Reading follows one rule everywhere: a member is assigned only when its key is present
// and the value has the JSON type that the conversion tests; a missing key, a null or a
// value of another type leaves the member as it was. Numbers outside the range of the
// member give 0 rather than a wrapped or undefined value.
//
// Each read works on a QJsonObject and, with the same result, on an answer that
// JsonTextDocument parsed (the fast road of large lists).
namespace JsonField {

// ---- writing -------------------------------------------------------------------------

inline void writeStr(QJsonObject& json, const char* key, const QString& value)
{
    json.insert(QLatin1String(key), QJsonValue(value));
}

inline void writeInt(QJsonObject& json, const char* key, int value)
{
    json.insert(QLatin1String(key), QJsonValue(value));
}

inline void writeInt64(QJsonObject& json, const char* key, qint64 value)
{
    json.insert(QLatin1String(key), QJsonValue(value));
}

inline void writeLit(QJsonObject& json, const char* key, const char* text)
{
    json.insert(QLatin1String(key), QJsonValue(QLatin1String(text)));
}

inline void writeObj(QJsonObject& json, const char* key, const IJsonSerialize& record)
{
    QJsonObject nested;
    record.objectToJson(nested);
    json.insert(QLatin1String(key), nested);
}

// One object per element, in list order; the array is written also when it is empty.
template <typename T>
inline void writeArr(QJsonObject& json, const char* key, const QList<T>& list)
{
    QJsonArray array;
    for (const T& element : list) {
        QJsonObject item;
        element.objectToJson(item);
        array.append(item);
    }
    json.insert(QLatin1String(key), array);
}

// ---- reading: number helpers ---------------------------------------------------------

using JsonKey::ValueOf;
using JsonKey::find;

// The number when it is kept as an integer (exact also beyond 2^53).
inline bool integerOf(const QJsonValue& value, qint64& out)
{
    const QVariant v = value.toVariant();
    if (v.userType() != QMetaType::LongLong)
        return false;
    out = v.toLongLong();
    return true;
}

inline bool integerOf(const JsonTextValue& value, qint64& out)
{
    return value.toInteger(out);
}

// Whole number within [lo, hi] from a JSON number; anything else fails.
template <typename Value>
inline bool wholeNumber(const Value& value, qint64 lo, qint64 hi, qint64& out)
{
    qint64 n = 0;
    if (integerOf(value, n)) {
        if (n < lo || n > hi)
            return false;
        out = n;
        return true;
    }
    const double d = value.toDouble();
    // 2^63 is exactly representable; the half-open range keeps the cast defined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return false;
    n = static_cast<qint64>(d);
    if (static_cast<double>(n) != d || n < lo || n > hi)
        return false;
    out = n;
    return true;
}

// ---- reading: the conversion codes ---------------------------------------------------

// str: a JSON string.
template <typename Value>
inline void readStr(const Value& v, QString& member)
{
    if (v.isString())
        member = v.toString();
}

template <typename Obj>
inline void readStr(const Obj& json, const char* key, QString& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readStr(v, member);
}

// int: a whole number within 32 bits, any other number gives 0.
template <typename Value>
inline void readInt(const Value& v, int& member)
{
    if (v.isDouble())
        member = v.toInt(0);
}

template <typename Obj>
inline void readInt(const Obj& json, const char* key, int& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readInt(v, member);
}

// wint: a whole number within 64 bits, any other number gives 0. Quantities and volumes
// use it, since they exceed the 32-bit range.
template <typename Value>
inline void readWint(const Value& v, qint64& member)
{
    if (v.isDouble()) {
        qint64 n = 0;
        member = wholeNumber(v, std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max(), n) ? n : 0;
    }
}

template <typename Obj>
inline void readWint(const Obj& json, const char* key, qint64& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readWint(v, member);
}

// dbl: any number.
template <typename Value>
inline void readDbl(const Value& v, double& member)
{
    if (v.isDouble())
        member = v.toDouble();
}

template <typename Obj>
inline void readDbl(const Obj& json, const char* key, double& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readDbl(v, member);
}

// flt: any number, held as the nearest float.
template <typename Obj>
inline void readFlt(const Obj& json, const char* key, float& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v) && v.isDouble())
        member = static_cast<float>(v.toDouble());
}

// dbl0: as dbl, and 0 when the key is missing.
template <typename Obj>
inline void readDbl0(const Obj& json, const char* key, double& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v))
        member = 0.0;
    else if (v.isDouble())
        member = v.toDouble();
}

// int64: a number rounded to 64 bits; one beyond that range gives 0.
template <typename Obj>
inline void readInt64(const Obj& json, const char* key, qint64& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v) || !v.isDouble())
        return;
    qint64 n = 0;
    if (integerOf(v, n)) {
        member = n;
        return;
    }
    const double d = v.toDouble();
    member = (d > -9223372036854775808.0 && d < 9223372036854775808.0 - 1024.0)
        ? qRound64(d) : 0;
}

// uint64: a non-negative number rounded to 64 bits; a negative one or one beyond the range
// gives 0.
template <typename Obj>
inline void readUint64(const Obj& json, const char* key, quint64& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v) || !v.isDouble())
        return;
    qint64 n = 0;
    if (integerOf(v, n)) {
        member = n < 0 ? 0 : static_cast<quint64>(n);
        return;
    }
    const double d = v.toDouble();
    if (d >= 0.0 && d < 9223372036854775808.0 - 1024.0)
        member = static_cast<quint64>(qRound64(d));
    else if (d >= 0.0 && d < 18446744073709551616.0)
        member = static_cast<quint64>(d); // whole at this magnitude
    else
        member = 0;
}

// vint: a number rounded to the nearest 32-bit integer; one beyond that range gives 0.
template <typename Obj>
inline void readRoundedInt(const Obj& json, const char* key, int& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v) || !v.isDouble())
        return;
    const double d = v.toDouble();
    member = (d > -2147483648.5 && d < 2147483647.5) ? qRound(d) : 0;
}

// dtr: a number truncated toward zero to 32 bits; one beyond that range gives 0.
template <typename Obj>
inline void readTruncatedInt(const Obj& json, const char* key, int& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v) || !v.isDouble())
        return;
    const double d = v.toDouble();
    member = (d > -2147483649.0 && d < 2147483648.0) ? static_cast<int>(d) : 0;
}

// bool: a JSON boolean.
template <typename Value>
inline void readBool(const Value& v, bool& member)
{
    if (v.isBool())
        member = v.toBool();
}

template <typename Obj>
inline void readBool(const Obj& json, const char* key, bool& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readBool(v, member);
}

// ibool: a number, true unless its 32-bit whole value is 0.
template <typename Obj>
inline void readIbool(const Obj& json, const char* key, bool& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v) && v.isDouble())
        member = v.toInt(0) != 0;
}

// sdbl: a string holding a number, 0 for a text that is none.
template <typename Value>
inline void readSdbl(const Value& v, double& member)
{
    if (v.isString())
        member = v.toString().toDouble();
}

template <typename Obj>
inline void readSdbl(const Obj& json, const char* key, double& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readSdbl(v, member);
}

// sint: a string holding a decimal integer, 0 for a text that is none.
template <typename Value>
inline void readSint(const Value& v, int& member)
{
    if (v.isString())
        member = v.toString().toInt();
}

template <typename Obj>
inline void readSint(const Obj& json, const char* key, int& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readSint(v, member);
}

// nzint: any present value whose number is not 0, read as by int.
template <typename Obj>
inline void readNonZeroInt(const Obj& json, const char* key, int& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v) && v.toDouble(0) != 0)
        member = v.toInt(0);
}

// nzdbl: any present value whose number is not 0.
template <typename Obj>
inline void readNonZeroDouble(const Obj& json, const char* key, double& member)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v) && v.toDouble(0) != 0)
        member = v.toDouble();
}

// obj: a JSON object, read by the nested record.
template <typename Value, typename Record>
inline void readObj(const Value& v, Record& record)
{
    if (v.isObject())
        record.jsonToObject(v.toObject());
}

template <typename Obj, typename Record>
inline void readObj(const Obj& json, const char* key, Record& record)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readObj(v, record);
}

// list: a JSON array, appended by the list record.
template <typename Value, typename List>
inline void readList(const Value& v, List& list)
{
    if (v.isArray())
        list.jsonToArray(v.toArray());
}

template <typename Obj, typename List>
inline void readList(const Obj& json, const char* key, List& list)
{
    typename ValueOf<Obj>::type v;
    if (find(json, key, v))
        readList(v, list);
}

// strlist: a JSON array, each element appended as its text (empty for a non-string).
template <typename Obj>
inline void readStrList(const Obj& json, const char* key, QList<QString>& member)
{
    typename ValueOf<Obj>::type v;
    if (!find(json, key, v) || !v.isArray())
        return;
    const auto array = v.toArray();
    member.reserve(member.size() + array.size());
    for (const auto element : array)
        member.append(element.toString());
}

// ---- reading in one walk -------------------------------------------------------------

// A member's key as the text holds it (plain: the walk is only taken for objects whose keys
// have no escapes).
struct MemberKey {
    const char* text;
    quint32 length;
    template <std::size_t N>
    bool is(const char (&key)[N]) const
    {
        return length == N - 1 && std::memcmp(text, key, N - 1) == 0;
    }
};

// Calls read(key, value) for each member of an object whose keys are plain and unique, in
// text order, and answers true: that reads what a look-up per key would. Any other object
// answers false without reading, and the caller looks its keys up one by one. The rows of
// long lists are read this way: one walk costs less than a look-up per member.
template <typename Read>
inline bool readMembers(const JsonTextObject& json, Read read)
{
    const JsonTextDocument* doc = json.document();
    if (!doc)
        return true;
    const JsonTextDocument::Node& self = doc->node(json.index());
    if (!self.flag)
        return false;
    const char* const text = doc->bytes();
    for (quint32 i = json.index() + 1; i < self.end; i = doc->node(i + 1).end) {
        const JsonTextDocument::Node& k = doc->node(i);
        read(MemberKey{text + k.start, k.length}, JsonTextValue(doc, i + 1));
    }
    return true;
}

} // namespace JsonField
