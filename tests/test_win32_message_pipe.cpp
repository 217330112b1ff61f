// Runs the built curling-player.exe with a message-mode named pipe as its
// standard input, the one kind of pipe a POSIX test cannot make: a message
// longer than one read must be split over reads, not taken for the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Everything a pipe holds until its writer has gone.
std::string read_all(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    return text;
}

TEST(PlayerMessagePipe, ALongMessageIsSplitOverReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string name =
        "\\\\.\\pipe\\curling-player-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // Write access to the attributes, to switch the client end to message reads.
    HANDLE input = CreateFileA(name.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(input, &mode, nullptr, nullptr));

    HANDLE out_read, out_write, err_read, err_write;
    ASSERT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 1 << 16));
    ASSERT_TRUE(CreatePipe(&err_read, &err_write, &inherit, 1 << 16));
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    std::string command = "\"" PLAYER_EXE "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(input);
    CloseHandle(out_write);
    CloseHandle(err_write);

    // 1200 bytes in one message: the first read takes 1023 of them.
    const std::string first = "ISREADY" + std::string(1193, ' ');
    const std::string second = "ISREADY\n";
    DWORD written = 0;
    ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    ASSERT_TRUE(WriteFile(server, first.data(), DWORD(first.size()), &written, nullptr));
    ASSERT_TRUE(WriteFile(server, second.data(), DWORD(second.size()), &written, nullptr));
    FlushFileBuffers(server); // returns once the player has read both messages
    CloseHandle(server);

    const std::string out = read_all(out_read);
    const std::string err = read_all(err_read);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    for (HANDLE h : {out_read, err_read, process.hProcess, process.hThread})
        CloseHandle(h);

    EXPECT_EQ(out, "READYOKREADYOK");
    EXPECT_EQ(err, "recieved: " + first.substr(0, 1023) + "\nrecieved: " + first.substr(1023) +
                       "\nrecieved: " + second + "\n");
    EXPECT_EQ(status, 0u);
}

} // namespace
