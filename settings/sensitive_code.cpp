/*
 * Reads a typed sensitive code into its stored form, the code times 11, turning a nonzero code
 * outside 1000..9999 into no code and flagging it.
 */
#include "settings/sensitive_code.h"

#include "platform/numbers.h"

namespace settings {

NewSensitiveCode ReadNewSensitiveCode(std::string_view entry) {
    NewSensitiveCode out;
    double code = entry.empty() ? 0 : platform::leadingNumber(entry);
    if (code != 0 && (code < 1000 || code > 9999)) {
        out.outOfRange = true;
        code = 0;
    }
    out.timesEleven = platform::Money::fromDouble(code * 11);
    return out;
}

}  // namespace settings
