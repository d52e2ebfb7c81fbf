#include <SarvikCommon/JsonTextArray.h>

int JsonTextArray::size() const
{
    int count = 0;
    for (auto it = begin(); it != end(); ++it)
        ++count;
    return count;
}
