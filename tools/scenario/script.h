#pragma once
// A scenario script as steps of words, texts and keys, and the reading of a
// step's words as a verb's arguments.
#include <optional>
#include <string>
#include <vector>

namespace scenario {

struct Token {
    enum Kind { Word, Text, Key } kind;
    std::string value;
};

struct Step {
    int line = 0;
    std::string source;
    std::vector<Token> tokens;
};

// Splits a script into steps; throws std::runtime_error naming the line on a
// malformed one (an unclosed text or key).
std::vector<Step> parseScript(const std::string& text);

// A step that cannot be carried out, or an expectation that does not hold:
// what was found instead.
struct StepFailure {
    std::string found;
};
[[noreturn]] void failWith(const std::string& found);

// The tokens of one step, read as arguments; a missing or mistyped one is a
// StepFailure saying what was expected.
class Words {
public:
    explicit Words(const Step& s) : tokens_(s.tokens) {}
    size_t size() const { return tokens_.size(); }
    // The token's text, whatever its kind; "" past the end.
    std::string word(size_t i) const;
    // A quoted text.
    std::string text(size_t i) const;
    // A number word, or nothing.
    std::optional<double> number(size_t i) const;
    const Token& token(size_t i) const { return tokens_.at(i); }

private:
    const std::vector<Token>& tokens_;
};

}  // namespace scenario
