#pragma once

#include <SarvikCore/IJsonSerialize.h>

// The transport result of a web call (0 the exchange took place, -1 it failed) as the
// envelope code names it. It is the base's postResult: the post functions pass it as
// their int& status, so the two names are one member and never disagree.
inline int& transportCode(IJsonSerialize& record)
{
    return record.postResult;
}

inline int transportCode(const IJsonSerialize& record)
{
    return record.postResult;
}
