#pragma once

// The ordering helpers of the quote lists: the value-then-code comparison and the in-place
// quicksort of the watch list.

#include <SarvikBLL/Export.h>

#include <QString>

#include <cstddef>
#include <utility>

// Sign of a - b when the values differ; otherwise -1, 0 or +1 from the byte-wise comparison
// of the two codes (as UTF-8).
SARVIKBLL_API int compareValueCode(int a, int b, const QString& codeA, const QString& codeB);
SARVIKBLL_API int compareValueCode(long long a, long long b, const QString& codeA, const QString& codeB);
SARVIKBLL_API int compareValueCode(double a, double b, const QString& codeA, const QString& codeB);

// In-place quicksort, median of three, the pivot parked at the end; `before(a, b)` must be a
// strict weak ordering (callers sort precomputed keys, so values cannot change under it).
template <typename It, typename Before>
void quickSort(It first, It last, Before before)
{
    using std::swap;
    while (last - first >= 2) {
        const std::ptrdiff_t n = last - first;
        It mid = first + n / 2;
        It back = last - 1;
        if (before(*mid, *first)) swap(*mid, *first);
        if (before(*back, *mid)) {
            swap(*back, *mid);
            if (before(*mid, *first)) swap(*mid, *first);
        }
        if (n <= 3) return;
        swap(*mid, *back); // pivot to the last place
        It i = first, j = back - 1;
        for (;;) {
            while (before(*i, *back)) ++i;
            while (j > first && before(*back, *j)) --j;
            if (i >= j) break;
            swap(*i, *j);
            ++i;
            --j;
        }
        swap(*i, *back);
        quickSort(first, i, before);
        first = i + 1;
    }
}
