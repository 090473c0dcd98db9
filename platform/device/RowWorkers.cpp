/*
 * Hands one job at a time to a fixed set of threads: Run publishes the job under a new generation
 * number, works band 0 itself, then sleeps until the last thread has counted m_pending down to
 * zero.
 */
#include "platform/device/RowWorkers.h"

namespace platform::raster {

RowWorkers::RowWorkers(uint32_t threads)
{
    for (uint32_t i = 1; i < threads; ++i)
        m_threads.emplace_back([this, i] { Loop(i); });
}

RowWorkers::~RowWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void RowWorkers::Run(const std::function<void(uint32_t)>& job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        m_pending = static_cast<uint32_t>(m_threads.size());
        ++m_generation;
    }
    m_start.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_job = nullptr;
}

void RowWorkers::Loop(uint32_t band)
{
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(uint32_t)>* job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing generations lets a thread still on its way back from the last job notice
            // the new one, and keeps it from running the same job twice.
            m_start.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            job = m_job;
        }
        (*job)(band);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }
}

} // namespace platform::raster
