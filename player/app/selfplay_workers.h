// The worker processes of curling-selfplay-data: each plays its share of the
// work on its own copy of the library and writes its floats to its part
// file, while the parent shows the progress they share with it and stops
// them all when one fails or when it is itself asked to stop.
#pragma once

#include "app/selfplay_output.h"
#include "app/selfplay_progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One worker's share `index` of the work: its floats in `out`, `done`
// counting the positions finished as it goes; false with `error` set.
using WorkerTask = std::function<bool(uint64_t index, std::atomic<uint64_t>& done,
                                      std::vector<float>& out, std::string& error)>;

enum class RunEnd { complete, failed, stopped };

struct RunOutcome {
    RunEnd end = RunEnd::complete;
    uint64_t positions = 0;          // as the workers counted them
    std::vector<std::string> errors; // of the workers that failed, a line each
};

// Makes SIGTERM, SIGINT and SIGHUP requests to stop that run_workers and the
// caller see (stop_signal), instead of ending the process with its workers
// left running and its files behind. Called once, before any file is made.
void install_stop_handlers();

// The signal that asked this process to stop, or 0.
int stop_signal();

// Ends the process as `signal` would have, once its files are cleaned up.
[[noreturn]] void die_by_signal(int signal);

// Runs `task` in one worker process per part file of `files`, each writing
// its floats to its part, and waits for them all, showing the positions
// done against `expected` on `progress`. At the first failure, or a stop
// request, the other workers are ended at once.
RunOutcome run_workers(const OutputFiles& files, uint64_t expected, const WorkerTask& task,
                       ProgressPrinter& progress);
