#include "app/transport.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

bool read_message(char* buffer, uint32_t size) {
    ssize_t bytes_read;
    do {
        bytes_read = read(STDIN_FILENO, buffer, size);
    } while (bytes_read < 0 && errno == EINTR); // a signal is not a failed read
    return bytes_read > 0;
}

bool send_message(const char* text) {
    // A server that has closed its end must not kill the player: the write
    // fails and goes unnoticed, and the next read sees the end of input.
    static const bool pipe_signal_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipe_signal_ignored;
    size_t length = strlen(text);
    ssize_t bytes_written;
    do {
        bytes_written = write(STDOUT_FILENO, text, length);
    } while (bytes_written < 0 && errno == EINTR);
    return bytes_written >= 0;
}
