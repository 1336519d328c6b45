/*
 * Turns a script's text into steps, one for each line that holds anything besides blanks or a
 * comment. Each step keeps its words, quoted texts and braced keys in order, along with its line
 * number and source text. The Words accessors then read a step's tokens back as arguments.
 * parseScript throws std::runtime_error naming the line when the script is malformed, while a
 * missing or mistyped argument is thrown as a StepFailure through failWith.
 */
#include "tools/scenario/script.h"

#include <sstream>
#include <stdexcept>

#include "platform/numbers.h"

namespace scenario {

std::vector<Step> parseScript(const std::string& text) {
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // A trailing carriage return is dropped so a script saved with CRLF endings gives the same
        // tokens. The source field keeps the line without it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Step s;
        s.line = n;
        s.source = line;
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') { ++i; continue; }
            // A # starts a comment only here, between tokens. Inside a quoted text it is an
            // ordinary character, because the quote loop consumes the whole text.
            if (c == '#') break;
            if (c == '"') {
                std::string v;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char d = line[i++];
                    if (d == '"') { closed = true; break; }
                    // A backslash that is the last character of the line fails this test, so it is
                    // kept as is. The loop then ends without a closing quote, and the text is
                    // reported as unclosed.
                    if (d == '\\' && i < line.size()) {
                        char e = line[i++];
                        // Only \", \\, \r and \n are escapes; any other backslash stays, so
                        // that paths such as M:\trans.mdb read as written.
                        if (e == 'n') v += '\n';
                        else if (e == 'r') v += '\r';
                        else if (e == '"' || e == '\\') v += e;
                        else { v += '\\'; v += e; }
                    } else {
                        v += d;
                    }
                }
                if (!closed) throw std::runtime_error("line " + std::to_string(n) + ": unclosed text");
                s.tokens.push_back({Token::Text, v});
                continue;
            }
            if (c == '{') {
                size_t e = line.find('}', i);
                if (e == std::string::npos) throw std::runtime_error("line " + std::to_string(n) + ": unclosed key");
                // The key is whatever lies between the braces, so {F2} gives Key "F2". Braces do
                // not nest: the first } after the { closes the key.
                s.tokens.push_back({Token::Key, line.substr(i + 1, e - i - 1)});
                i = e + 1;
                continue;
            }
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '"' && line[j] != '{') ++j;
            s.tokens.push_back({Token::Word, line.substr(i, j - i)});
            i = j;
        }
        // A line that is empty, blank or only a comment gives no step. It still counts toward the
        // line numbers of the steps after it.
        if (!s.tokens.empty()) steps.push_back(std::move(s));
    }
    return steps;
}

void failWith(const std::string& found) { throw StepFailure{found}; }

// A position past the end yields an empty string rather than throwing, so callers can probe for
// optional trailing arguments.
std::string Words::word(size_t i) const { return i < tokens_.size() ? tokens_[i].value : std::string(); }

std::string Words::text(size_t i) const {
    // Only a token that was quoted in the script qualifies. A bare word in that place is a
    // StepFailure naming its 1-based position, so index 0 is reported as word 1.
    if (i >= tokens_.size() || tokens_[i].kind != Token::Text)
        failWith("expected a quoted text at word " + std::to_string(i + 1));
    return tokens_[i].value;
}

// Tokens of any kind go to readNumber. A position past the end is read as the empty string.
std::optional<double> Words::number(size_t i) const { return platform::readNumber(word(i)); }

}  // namespace scenario
