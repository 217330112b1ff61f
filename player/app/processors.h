// How many processors the program may run on, for --threads 0.
#pragma once

// The processors the process's affinity allows (what taskset, a container's
// CPU set or a job object leaves it), never fewer than 1; the machine's
// count when the system cannot tell.
unsigned usable_processors();
