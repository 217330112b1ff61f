// What an option's value may be, and how it is stored: the checks the
// option table names as each option's range, and the setters that write a
// checked value where the program reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace referee {

// Checks one value as given; empty when it is good, else what it may be
// ("must be from 1 to 100, not 0"), which the parser puts after the
// option's name. It may write the value in its usual form ("a" as "A").
using ValueCheck = std::function<std::string(std::string& text)>;

// Stores an option's checked values (none for a flag); empty, or the whole
// message when they do not go together.
using OptionSetter = std::function<std::string(const std::vector<std::string>& values)>;

// A whole number from `low` to `high`; the message says which of the three
// ways the text fails ("2.5" is a number but not a whole one).
ValueCheck whole_number(long long low, long long high);

// A finite number in [low, high], or in (low, high] when `low_open`; "nan"
// and "inf" are refused.
ValueCheck finite_number(double low, double high, bool low_open);

// Decimal digits of a 64-bit unsigned number: "-1" or 2^64 are refused, not
// wrapped or capped.
ValueCheck unsigned_64();

// A path that names something (`what`: "file", "folder"): "" would
// silently mean "none".
ValueCheck non_empty_path(const char* what);

// One of `words`; when `any_case`, written as the word it matches.
ValueCheck one_of(std::initializer_list<const char*> words, bool any_case);

// Setters of a value already checked, into the variable the option sets.
OptionSetter store(int& target);
OptionSetter store(float& target);
OptionSetter store(double& target);
OptionSetter store(std::string& target);
OptionSetter store(std::vector<std::string>& target); // every value, appended
OptionSetter raise(bool& target);                     // a flag: true once given

// The number a checked value holds, read as the parser of numbers always
// has (through long double, so a float and a double round alike).
long long whole_value(const std::string& text);
double number_value(const std::string& text);

// A default as the help shows it ("10", "0.145").
std::string shown(double value);

} // namespace referee
