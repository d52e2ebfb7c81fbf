#include <QV/Base/Common/MemoryPool.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

using QV::Base::Common::MemoryPool;

static void BM_MemoryPoolGetPut(benchmark::State& state)
{
    MemoryPool pool;
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        void* p = pool.get(size);
        benchmark::DoNotOptimize(p);
        pool.put(p);
    }
    state.SetLabel("take + give per iteration");
}
BENCHMARK(BM_MemoryPoolGetPut)->Arg(600)->Arg(4096)->Arg(65536);

static void BM_MallocFree(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(600)->Arg(4096)->Arg(65536);
