#include <SarvikCore/IJsonSerialize.h>

IJsonSerialize::IJsonSerialize() : postResult(0) {}
IJsonSerialize::IJsonSerialize(const IJsonSerialize& other) : postResult(other.postResult) {}
IJsonSerialize::IJsonSerialize(IJsonSerialize&& other) noexcept : postResult(other.postResult) {}

IJsonSerialize& IJsonSerialize::operator=(const IJsonSerialize& other)
{
    postResult = other.postResult;
    return *this;
}

IJsonSerialize& IJsonSerialize::operator=(IJsonSerialize&& other) noexcept
{
    postResult = other.postResult;
    return *this;
}
