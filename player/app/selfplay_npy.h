// The NumPy .npy files of curling-selfplay-data: float32 rows, C order,
// format version 1, as training/ reads them with numpy.load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The header of a float32 array of `rows` x `columns`, padded so that the
// data starts on a 64-byte boundary.
std::string npy_header(uint64_t rows, uint64_t columns);

// The floats of the .npy file at `path`, which must hold float32 rows of
// `columns` in C order, exactly as many as its header says. False, with
// `error` a line naming the file and the fault, for any other file: one cut
// short is refused as NumPy refuses it rather than read in part.
bool read_npy_rows(const std::string& path, uint64_t columns, std::vector<float>& floats,
                   std::string& error);
