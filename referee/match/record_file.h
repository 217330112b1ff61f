// The file a match's record is appended to. It is locked while a referee
// writes to it, so that a second referee on the same record is refused
// instead of interleaving its lines, and each game's line goes in with one
// write that is undone when it fails, so that a full disk or an error
// leaves the record as it was before that game.
#pragma once

#include <string>

namespace referee {

struct RecordFile {
    int fd = -1;
    std::string path;
    std::string error; // why it could not be opened
};

// Opens `path` for appending, creating it when missing, and takes an
// exclusive lock on it for as long as it stays open. When another referee
// holds the lock, the file is not opened and `error` says so.
RecordFile open_record_file(const std::string& path);

// Cuts the record back to `size` bytes (a last line cut off mid-way) or,
// with `size` -1, adds the line break a last line lacks. Empty, or the error.
std::string repair_record_end(const RecordFile& file, long long size);

// Appends `line`, in one write unless the system takes less. A line that
// cannot be written whole is undone by cutting the file back to its size
// before; returns the error, or empty.
std::string append_record_line(const RecordFile& file, const std::string& line);

// Closes the file, which releases the lock; empty, or the error.
std::string close_record_file(RecordFile& file);

} // namespace referee
