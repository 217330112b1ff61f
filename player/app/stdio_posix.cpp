#include "app/transport.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

bool read_message(char* buffer, uint32_t size) {
    ssize_t NumberOfBytesRead;
    do {
        NumberOfBytesRead = read(STDIN_FILENO, buffer, size);
    } while (NumberOfBytesRead < 0 && errno == EINTR); // a signal is not a failed read
    return NumberOfBytesRead > 0;
}

bool send_message(const char* text) {
    // A server that has closed its end must not kill the player: the write
    // fails and goes unnoticed, and the next read sees the end of input.
    static const bool pipe_signal_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipe_signal_ignored;
    size_t length = strlen(text);
    ssize_t NumberOfBytesWritten;
    do {
        NumberOfBytesWritten = write(STDOUT_FILENO, text, length);
    } while (NumberOfBytesWritten < 0 && errno == EINTR);
    return NumberOfBytesWritten >= 0;
}
