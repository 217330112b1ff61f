/*
 * Counts the processors in the process's affinity mask, or takes the standard library's count
 * without one.
 */
#include "app/processors.h"

#include <windows.h>

#include <algorithm>
#include <thread>

unsigned usable_processors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        // Each turn clears the lowest set bit, so 0b1100 takes two.
        for (; process; process &= process - 1)
            ++count;
        return count;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}
