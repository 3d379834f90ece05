#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace scorvane::skin
{
// Runs job(0) .. job(count - 1) on all cores. Every job writes only its own images, so the
// result does not depend on which thread ran which job.
inline void parallelFor (int count, const std::function<void (int)>& job)
{
    std::atomic<int> next { 0 };
    const auto worker = [&]
    {
        for (auto i = next++; i < count; i = next++)
            job (i);
    };

    std::vector<std::thread> threads (std::max (1u, std::thread::hardware_concurrency()) - 1);
    for (auto& thread : threads)
        thread = std::thread (worker);

    worker();

    for (auto& thread : threads)
        thread.join();
}
} // namespace scorvane::skin
