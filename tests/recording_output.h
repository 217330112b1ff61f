// An Output that keeps what the player would have written: every reply in
// order as on standard output, and every diagnostic line as on standard error.
#pragma once

#include "model/output.h"

#include <string>

struct RecordingOutput final : Output {
    std::string replies;
    std::string diagnostics;
    bool reply(const char* text) override {
        replies += text;
        return true;
    }
    void diagnostic(std::string_view head, std::string_view tail) override {
        diagnostics.append(head).append(tail) += '\n';
    }
};
