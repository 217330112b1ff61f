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
// when none can be made. Its name is PRIVATE_FOLDER_PREFIX, this process's
// id, a dash and a part that makes it new, so that a folder left by a
// killed process can be told by its owner's id.
bool make_private_folder(char* path, unsigned size);

inline constexpr const char* PRIVATE_FOLDER_PREFIX = "curling-simulator-";

// Removes the folders of make_private_folder, and what they hold, whose
// process has ended (killed before it could remove them). Folders of live
// processes, of other users, or of another shape are left alone.
void remove_stale_private_folders();

// Loads a private instance of the library file at `source` from an
// anonymous copy in memory, which has no name in any folder, so that nothing
// is left however the process ends. The copy's descriptor goes to
// `memory_file`, for close_memory_file once the library is unloaded; it
// stays open until then, since the loader knows the instance by its name,
// which holds the descriptor's number. Null where the platform has no such
// file or it cannot be made (the caller then copies to a private folder).
void* load_library_in_memory(const char* source, int& memory_file);

// Closes a descriptor of load_library_in_memory; nothing for -1.
void close_memory_file(int memory_file);
