#include "cpu/workers.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <thread>

namespace morlaine::cpu {
namespace {

// Threads made once; each run wakes them, takes chunks on the caller's thread too and waits
// for theirs.
class Pool {
public:
    Pool() {
        const unsigned hw = std::thread::hardware_concurrency();
        const int threads = std::clamp(static_cast<int>(hw), 1, MaxWorkers);
        for (int k = 1; k < threads; ++k) {
            try {
                workers_[k - 1] = std::thread([this, k] { Serve(k); });
            } catch (...) {
                break; // no more threads: the ones made share the work
            }
            ++threadCount_;
        }
        limit_ = threadCount_;
    }

    ~Pool() {
        stop_.store(true);
        generation_.fetch_add(1);
        generation_.notify_all();
        for (int k = 0; k + 1 < threadCount_; ++k)
            workers_[k].join();
    }

    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    int Threads() const { return threadCount_; }
    int Limit() const { return limit_; }
    void Limit(int threads) { limit_ = std::clamp(threads, 1, threadCount_); }

    void Run(int32_t chunks, int threads, ChunkFn fn, void *context) {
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
        threads_ = threads;
        pending_.store(threadCount_ - 1);
        generation_.fetch_add(1);
        generation_.notify_all();
        Take(0);
        for (int p = pending_.load(); p != 0; p = pending_.load())
            pending_.wait(p);
    }

private:
    void Take(int thread) {
        for (;;) {
            const int32_t c = next_.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks_)
                return;
            fn_(context_, c, thread);
        }
    }

    // Every worker answers every start, with or without a share, so that none can miss the
    // next.
    void Serve(int k) {
        uint32_t seen = 0;
        for (;;) {
            generation_.wait(seen);
            seen = generation_.load();
            if (stop_.load())
                return;
            if (k < threads_) {
                std::fesetenv(&env_);
                Take(k);
            }
            if (pending_.fetch_sub(1) == 1)
                pending_.notify_one();
        }
    }

    std::thread workers_[MaxWorkers - 1];
    int threadCount_ = 1;
    int limit_ = 1;
    std::atomic<uint32_t> generation_{0};
    std::atomic<int> pending_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> next_{0};
    int32_t chunks_ = 0;
    ChunkFn fn_ = nullptr;
    void *context_ = nullptr;
    int threads_ = 0;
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

void RunChunks(int32_t chunks, int threads, ChunkFn fn, void *context) {
    ThePool().Run(chunks, threads, fn, context);
}

} // namespace morlaine::cpu
