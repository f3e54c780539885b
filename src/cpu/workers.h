// The program's worker threads: one small pool, made on first use and kept for the life of
// the program, that runs a job's chunks on every processor the process may use. The sampler
// and the renderer share it; both are called by the user-interface thread, one after the
// other, never at once.
#pragma once

#include "cpu/memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace morlaine::cpu {

inline constexpr int MaxWorkers = 8;

// Threads a run may use, the caller's included: the processors of the process's CPU
// affinity (the cores when it has none narrower), at most MaxWorkers; 1 on a single
// processor, or when no thread could be made.
int WorkerCount();
// Threads runs use from now on: a cap from 1 to WorkerCount(), for tests and measurements.
void LimitWorkers(int threads);
int WorkerLimit();

// Threads for a run over `points` points: one below `oneThreadBelow`, where waking another
// thread costs more than it saves (each caller knows its cost per point), else
// WorkerLimit().
inline int ThreadsFor(int64_t points, int64_t oneThreadBelow) {
    return points < oneThreadBelow ? 1 : WorkerLimit();
}

// The threads' own scratch of type T: one T for every thread a run may use (WorkerCount()),
// thread k's at element k, made by the first call that can have its memory and kept for
// the life of the program. Null while the memory cannot be had. Called before a run, by
// the thread that starts it.
template <class T> T *PerThread() {
    static std::unique_ptr<T[]> all;
    if (all == nullptr)
        all = MakeArrayOrNull<T>(static_cast<size_t>(WorkerCount()), MemoryUse::ThreadScratch);
    return all.get();
}

// A chunk cannot throw: the other threads are still using the run's context while an
// exception would unwind it, so a throw ends the program where it is thrown.
using ChunkFn = void (*)(void *context, int32_t chunk, int thread) noexcept;

// Runs fn(context, c, thread) once for every chunk c in 0..chunks-1 on up to `threads`
// threads (at most WorkerLimit()), and returns when all are done. Chunks are handed out in
// increasing order to whichever thread asks next. Thread 0 is the caller's; only threads
// 1..threads-1 are woken, the others sleep through the run. Those woken run under the
// caller's floating-point environment as it is at this call, so that every chunk rounds
// alike. One caller at a time; allocates nothing.
void RunChunks(int32_t chunks, int threads, ChunkFn fn, void *context) noexcept;

// The same for a callable f(chunk, thread); a throw from f ends the program.
template <class F> void RunChunks(int32_t chunks, int threads, F &&f) noexcept {
    using Callable = std::remove_reference_t<F>;
    RunChunks(
        chunks, threads,
        // Ending the program on a throw is this function's contract, not an escape.
        // NOLINTNEXTLINE(bugprone-exception-escape)
        [](void *c, int32_t chunk, int thread) noexcept {
            (*static_cast<Callable *>(c))(chunk, thread);
        },
        const_cast<std::remove_const_t<Callable> *>(&f));
}

} // namespace morlaine::cpu
