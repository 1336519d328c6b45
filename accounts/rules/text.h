#pragma once
// The platform's text functions as the account rules use them: on characters,
// not bytes, of the program's UTF-8 text.
#include <string>
#include <string_view>

namespace accounts {

// Upper case as the platform's conversion does it, letter by letter (accented
// letters included); a letter without a single upper-case letter stays, so
// nothing changes its number of characters.
std::string upperCase(std::string_view s);
// Left, Mid and Right on characters, as the platform counts them: a part out
// of range gives what is there, or nothing. `start` of mid counts from 1.
// The first n characters of a text (all of it when it is shorter).
std::string firstCharacters(std::string_view s, int n);
std::string midCharacters(std::string_view s, int start, int n);
std::string rightCharacters(std::string_view s, int n);
// The number of characters.
int characterCount(std::string_view s);

}  // namespace accounts
