// Loading a shared library and finding its entry points. Kept free of any
// platform type so that each platform's implementation slots in behind it.
#pragma once

// Loads `file_name` from the folder of the running executable, else through
// the platform's standard library search; never from the current working
// directory, which a server may not control. Null when it cannot be loaded.
void* load_library(const char* file_name);

// The address of the entry point `name` in a loaded library, or null.
void* find_symbol(void* library, const char* name);

// Loads the library file at exactly `path`, or null.
void* load_library_file(const char* path);

// Unloads a library loaded by one of the loads above.
void unload_library(void* library);

// The file a loaded library came from, in `path` of `size` bytes; false when
// it cannot be told or does not fit.
bool library_file(void* library, char* path, unsigned size);

// Makes a new folder under the system's temporary folder that no other user
// can write to (never one that was already there, so no one can have put a
// file in it first) and writes its path to `path` of `size` bytes; false
// when none can be made.
bool make_private_folder(char* path, unsigned size);
