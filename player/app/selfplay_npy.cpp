/*
 * Builds the header of a float32 .npy file and loads such a file back into a flat vector.
 * npy_header returns just the bytes that stand before the rows. read_npy_rows takes the whole file
 * into memory, checks its magic bytes, header text and size in turn, and copies the floats out
 * last, so a refused file leaves the caller's vector as it was. The header is matched as text in
 * the spelling npy_header uses, not parsed as a Python dictionary.
 */
#include "app/selfplay_npy.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

std::string npy_header(uint64_t rows, uint64_t columns) {
    std::string dict = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                       std::to_string(rows) + ", " + std::to_string(columns) + "), }";
    // Ten bytes stand before the dictionary (magic, version, length) and one newline ends it. For
    // 1000 rows of 10 columns the dictionary has 63 characters, so unpadded is 74, 54 spaces are
    // added and the data start at byte 128.
    const size_t unpadded = 10 + dict.size() + 1;
    dict.append((64 - unpadded % 64) % 64, ' ');
    dict += '\n';
    std::string h = "\x93NUMPY";
    h += '\x01';
    // Appended as a char, since a zero byte inside a C string literal would end the text there.
    h += '\x00';
    // The length is stored low byte first and counts the padding and newline; read_npy_rows
    // rebuilds it from bytes 8 and 9.
    h += static_cast<char>(dict.size() & 0xff);
    h += static_cast<char>(dict.size() >> 8);
    return h + dict;
}

namespace {

// The whole file, or false with `error` set.
bool read_file(const std::string& path, std::vector<char>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart. errno is saved because fclose may change it.
    const bool failed = std::ferror(f) != 0;
    const int saved = errno;
    std::fclose(f);
    if (failed) error = path + ": cannot be read (" + std::strerror(saved) + ")";
    return !failed;
}

// The row count of a header's "'shape': (R, columns)", or false when the
// shape is not rows of `columns`.
bool shape_rows(const std::string& dict, uint64_t columns, uint64_t& rows) {
    const std::string key = "'shape': (";
    const size_t at = dict.find(key);
    if (at == std::string::npos) return false;
    const char* first = dict.data() + at + key.size();
    const char* last = dict.data() + dict.size();
    // from_chars takes no leading space or sign and reports a number too large for 64 bits as an
    // error.
    const auto r = std::from_chars(first, last, rows);
    if (r.ec != std::errc{}) return false;
    // The closing bracket is part of the match, so that asking for 1 column does not accept a
    // shape of (1000, 10).
    const std::string rest = ", " + std::to_string(columns) + ")";
    return static_cast<size_t>(last - r.ptr) >= rest.size() &&
           std::memcmp(r.ptr, rest.data(), rest.size()) == 0;
}

} // namespace

bool read_npy_rows(const std::string& path, uint64_t columns, std::vector<float>& floats,
                   std::string& error) {
    std::vector<char> bytes;
    if (!read_file(path, bytes, error)) return false;
    if (bytes.size() < 10 || std::memcmp(bytes.data(), "\x93NUMPY\x01\x00", 8) != 0) {
        error = path + ": not a .npy file of version 1";
        return false;
    }
    const size_t header = 10 + static_cast<unsigned char>(bytes[8]) +
                          256 * static_cast<size_t>(static_cast<unsigned char>(bytes[9]));
    const std::string kind =
        "float32 rows of " + std::to_string(columns) + " columns, as curling-selfplay-data writes";
    uint64_t rows = 0;
    // The header length comes from the file and may reach past its end, so it is cut to the bytes
    // present; both values are at least 10, so the subtraction cannot wrap.
    const std::string dict(bytes.data() + 10, std::min(bytes.size(), header) - 10);
    if (header > bytes.size() || dict.find("'descr': '<f4'") == std::string::npos ||
        dict.find("'fortran_order': False") == std::string::npos ||
        !shape_rows(dict, columns, rows)) {
        error = path + ": not " + kind;
        return false;
    }
    // Compared by division, so that no row count in a header overflows.
    const uint64_t row_bytes = columns * sizeof(float);
    const uint64_t data = bytes.size() - header;
    // With 10 columns a row is 40 bytes, so 100 bytes are 2 rows and a part of one: cut short if
    // the header says 3, bytes past its rows if it says 2.
    if (data % row_bytes != 0 || data / row_bytes != rows) {
        error = path + ": its header says " + std::to_string(rows) + " rows but " +
                std::to_string(data) + " bytes of rows follow it (" +
                std::to_string(data / row_bytes) + " rows of " + std::to_string(row_bytes) +
                " bytes" + (data % row_bytes ? " and a part of one" : "") +
                "): " + (data / row_bytes < rows ? "the file is cut short" : "bytes past its rows");
        return false;
    }
    floats.resize(data / sizeof(float));
    std::memcpy(floats.data(), bytes.data() + header, data);
    return true;
}
