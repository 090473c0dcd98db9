#pragma once
// Worker threads of one device, each drawing its own band of target rows
// (the caller's thread takes band 0). Every pixel belongs to one band and
// each band draws the primitives in order, so the result does not depend
// on the number of threads.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::raster {

class RowWorkers {
public:
    explicit RowWorkers(uint32_t threads);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    uint32_t Bands() const { return static_cast<uint32_t>(m_threads.size()) + 1; }
    // Runs job(band) for every band and returns when all are done.
    void Run(const std::function<void(uint32_t band)>& job);

private:
    void Loop(uint32_t band);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    const std::function<void(uint32_t)>* m_job = nullptr;
    uint64_t m_generation = 0;
    uint32_t m_pending = 0;
    bool m_stop = false;
};

} // namespace platform::raster
