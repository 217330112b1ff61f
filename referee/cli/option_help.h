// curling-match --help: usage, what the program does, examples, the players,
// every option of the table with its default, and the exit statuses,
// wrapped to 80 columns.
#pragma once

#include "referee/cli/option_table.h"

#include <string>
#include <vector>

namespace referee {

std::string help_text(const std::vector<OptionEntry>& table);

} // namespace referee
