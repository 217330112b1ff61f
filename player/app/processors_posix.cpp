/*
 * Counts the processors in the affinity mask on Linux, and uses the standard library's count
 * elsewhere or when the mask cannot be had.
 */
#include "app/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned usable_processors() {
#ifdef __linux__
    // The set grows until it holds every processor the kernel knows of.
    for (int size = 1024; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            if (count > 0) return static_cast<unsigned>(count);
            break;
        }
        CPU_FREE(set);
    }
#endif
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}
