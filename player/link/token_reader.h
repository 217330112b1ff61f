// Splitting a received line into blank-separated tokens and reading their
// values. A tab belongs to a token; only the blank separates.
#pragma once

#include <cstdint>

// Ends `text` at its first carriage return or line feed, in place. Returns
// the text after that character (the next line), or null when the text had
// no line end.
char* cut_line_end(char* text);

// Copies token `index` of `src` (0 or less: the first) into `dst` of
// `dst_size` bytes, terminated; a longer token is cut to fit. False, with
// `dst` untouched, when `src` has fewer tokens. Token 0 always exists, and a
// text ending in blanks has one empty token after them.
bool get_token(char* dst, uint32_t dst_size, const char* src, int32_t index);

// The number at the start of `token` (after white space) rounded to single
// precision, as atof reads it; 0 when there is none.
float read_float(const char* token);

// The decimal integer at the start of `token` (after white space), as atoi
// reads it, saturated to the 32-bit range; 0 when there is none.
int32_t read_int(const char* token);
