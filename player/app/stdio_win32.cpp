#include "app/transport.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

// The C runtime opens standard error in text mode, which would turn every
// line break of the diagnostic lines into CR LF. Binary mode keeps them the
// bytes the Linux build writes; the replies go through WriteFile anyway.
struct BinaryStderr {
    BinaryStderr() { _setmode(_fileno(stderr), _O_BINARY); }
} binary_stderr;

} // namespace

bool read_message(char* buffer, uint32_t size) {
    // The handle is looked up at each call, as the server may swap it.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
    DWORD NumberOfBytesRead = 0;
    // FALSE covers a broken pipe (the writer has gone); TRUE with no bytes is
    // the end of a file or of a console's input. Both end the player. A
    // message longer than `size` on a message-mode pipe fails with
    // ERROR_MORE_DATA yet delivers its first bytes: the rest comes with the
    // next read, as a byte stream splits it.
    if (!ReadFile(input, buffer, size, &NumberOfBytesRead, nullptr) &&
        GetLastError() != ERROR_MORE_DATA)
        return false;
    return NumberOfBytesRead > 0;
}

bool send_message(const char* text) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    DWORD NumberOfBytesWritten = 0;
    return WriteFile(output, text, static_cast<DWORD>(strlen(text)), &NumberOfBytesWritten,
                     nullptr) != FALSE;
}
