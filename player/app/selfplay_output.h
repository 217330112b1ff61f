// The files of one run of curling-selfplay-data: the output, the temporary
// name it is written under until it is whole, and the workers' part files.
// The output appears only complete, by a rename, so that a run that fails
// or is stopped never leaves a file that looks like data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OutputFiles {
    std::string out;                // what --out names
    std::string temporary;          // out + ".tmp", renamed to out when whole
    std::vector<std::string> parts; // one per worker: its floats, no header
};

// Checks --out before any work, so that no game is played for nothing: a
// folder, or a file in a folder that does not exist, is refused, and the
// temporary file is made (empty) to show that the folder takes files. False,
// with `error` a line for the user and nothing left behind, otherwise.
bool prepare_output(const std::string& out, uint64_t jobs, OutputFiles& files, std::string& error);

// Writes `floats` to a new file at `path` (a worker's part). False, with
// `error` naming the file and the system's reason (a full disk, the
// file-size limit) and the file removed, when it was not written whole.
bool write_part(const std::string& path, const std::vector<float>& floats, std::string& error);

// Joins the parts in order behind the header of one float32 array of
// `columns` into the temporary file, and renames it to the output, which
// now has `rows` rows. False, with `error` set and the temporary file
// removed, when the output cannot be written whole; the parts stay, so
// that the rows are not lost.
bool join_parts(const OutputFiles& files, uint64_t columns, uint64_t& rows, std::string& error);

// Removes the temporary file and, when `parts`, the part files: the run was
// stopped or failed before its output could be joined.
void remove_run_files(const OutputFiles& files, bool parts);
