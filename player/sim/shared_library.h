// Loading a shared library and finding its entry points. Kept free of any
// platform type so that each platform's implementation slots in behind it.
#pragma once

// Loads `file_name` from the folder of the running executable, else through
// the platform's standard library search; never from the current working
// directory, which a server may not control. Null when it cannot be loaded.
void* load_library(const char* file_name);

// The address of the entry point `name` in a loaded library, or null.
void* find_symbol(void* library, const char* name);
