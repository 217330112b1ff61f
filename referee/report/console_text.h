// Text from outside the referee (players' names and commands) made safe to
// print on a terminal: control characters and bytes that are not UTF-8
// become visible escapes, so a name cannot move the cursor, recolour the
// screen or break a table's line, as the record and the pictures already
// keep such names in their own escaping.
#pragma once

#include <string>
#include <string_view>

namespace referee {

// `text` with tabs, line ends and other control characters (C0, DEL and
// C1) and every byte that is not part of a UTF-8 character written as
// escapes (\t, \n, \r, \xNN, \u0085); anything else, UTF-8 included, as it
// is. A backslash stays itself, as commands hold them.
std::string console_text(std::string_view text);

} // namespace referee
