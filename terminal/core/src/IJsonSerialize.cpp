#include <SarvikCore/IJsonSerialize.h>

IJsonSerialize::IJsonSerialize() = default;
IJsonSerialize::IJsonSerialize(const IJsonSerialize&) = default;
IJsonSerialize::IJsonSerialize(IJsonSerialize&&) noexcept = default;
IJsonSerialize& IJsonSerialize::operator=(const IJsonSerialize&) = default;
IJsonSerialize& IJsonSerialize::operator=(IJsonSerialize&&) noexcept = default;
IJsonSerialize::~IJsonSerialize() = default;
