#pragma once

// Reference counting shared by every kit object of the stand-in, and the count of live
// objects that tests read.

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <atomic>

namespace t2_standin {

std::atomic<int>& liveObjects();

template <class Base>
class Counted : public Base {
public:
    Counted() { liveObjects().fetch_add(1); }
    unsigned long QueryInterface(const char*, IKnown** out) override
    {
        if (out) *out = nullptr;
        return 0;
    }
    unsigned long AddRef() override { return static_cast<unsigned long>(++m_refs); }
    unsigned long Release() override
    {
        const int left = --m_refs;
        if (left <= 0) delete this;
        return left < 0 ? 0 : static_cast<unsigned long>(left);
    }

protected:
    ~Counted() override { liveObjects().fetch_sub(1); }

private:
    // A new object holds one reference for its maker: the kit's callers AddRef once more
    // and Release once, so the maker's reference is dropped by the first Release as well.
    std::atomic<int> m_refs{0};
};

} // namespace t2_standin
