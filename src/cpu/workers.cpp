#include "cpu/workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <thread>

namespace morlaine::cpu {
namespace {

// The processors this process may run on: its CPU affinity, which a container, taskset or
// a batch scheduler may make narrower than the machine; the machine's count when the
// affinity cannot be read.
int ProcessorsAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int allowed = CPU_COUNT(&set);
        if (allowed > 0)
            return allowed;
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

// Threads made once; each run wakes those it gives a share, takes chunks on the caller's
// thread too and waits for theirs.
class Pool {
public:
    Pool() {
        const int threads = std::clamp(ProcessorsAllowed(), 1, MaxWorkers);
        for (int k = 1; k < threads; ++k) {
            try {
                workers_[k - 1].thread = std::thread([this, k] { Serve(k); });
            } catch (...) {
                break; // no more threads: the ones made share the work
            }
            ++threadCount_;
        }
        limit_ = threadCount_;
    }

    ~Pool() {
        stop_.store(true);
        for (int k = 1; k < threadCount_; ++k)
            Wake(k);
        for (int k = 1; k < threadCount_; ++k)
            workers_[k - 1].thread.join();
    }

    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    int Threads() const { return threadCount_; }
    int Limit() const { return limit_; }
    void Limit(int threads) { limit_ = std::clamp(threads, 1, threadCount_); }

    void Run(int32_t chunks, int threads, ChunkFn fn, void *context) noexcept {
        threads = std::clamp(threads, 1, limit_);
        chunks_ = chunks;
        fn_ = fn;
        context_ = context;
        next_.store(0, std::memory_order_relaxed);
        if (threads == 1) {
            Take(0);
            return;
        }
        std::fegetenv(&env_);
        // Written before the starts below publish it.
        pending_.store(threads - 1, std::memory_order_relaxed);
        for (int k = 1; k < threads; ++k)
            Wake(k);
        Take(0);
        for (int p = pending_.load(std::memory_order_acquire); p != 0;
             p = pending_.load(std::memory_order_acquire))
            pending_.wait(p, std::memory_order_acquire);
    }

private:
    // One start for thread k: its count goes up by one, which publishes the run's fields
    // (release) to the thread that reads it (acquire).
    void Wake(int k) noexcept {
        std::atomic<uint32_t> &start = workers_[k - 1].start;
        start.fetch_add(1, std::memory_order_release);
        start.notify_one();
    }

    void Take(int thread) noexcept {
        for (;;) {
            const int32_t c = next_.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks_)
                return;
            fn_(context_, c, thread);
        }
    }

    // Thread k sleeps until a run gives it a share or the pool ends. A run returns only
    // once every thread it woke has answered, so each start is seen before the next comes.
    void Serve(int k) noexcept {
        std::atomic<uint32_t> &start = workers_[k - 1].start;
        uint32_t seen = 0;
        for (;;) {
            start.wait(seen, std::memory_order_acquire);
            seen = start.load(std::memory_order_acquire);
            if (stop_.load())
                return;
            std::fesetenv(&env_);
            Take(k);
            // Publishes the chunks' results (release) to the caller's wait (acquire).
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1)
                pending_.notify_one();
        }
    }

    // Each thread's start count on a cache line of its own, apart from the others'.
    struct alignas(64) Worker {
        std::thread thread;
        std::atomic<uint32_t> start{0};
    };

    Worker workers_[MaxWorkers - 1];
    int threadCount_ = 1;
    int limit_ = 1;
    alignas(64) std::atomic<int> pending_{0};
    std::atomic<bool> stop_{false};
    alignas(64) std::atomic<int32_t> next_{0};
    int32_t chunks_ = 0;
    ChunkFn fn_ = nullptr;
    void *context_ = nullptr;
    std::fenv_t env_{};
};

Pool &ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

int WorkerCount() {
    return ThePool().Threads();
}

void LimitWorkers(int threads) {
    ThePool().Limit(threads);
}

int WorkerLimit() {
    return ThePool().Limit();
}

void RunChunks(int32_t chunks, int threads, ChunkFn fn, void *context) noexcept {
    ThePool().Run(chunks, threads, fn, context);
}

} // namespace morlaine::cpu
