#pragma once
// Changing the store's sensitive code from a page that offers it (the
// sensitive information page, the system specification's sensitive page):
// each page has its own Text1, which shows what was typed, and its own hidden
// warning TxtWarning.
namespace ui {
class Screen;
}

namespace settings {

// Hides the page's TxtWarning, asks for the new code on the password screen
// (up to 30 characters, completed by "Process Password"), shows the entry in
// the page's Text1, then reloads the settings and saves them with the new
// SensitiveCodeTimes11. A code outside 1000..9999 shows TxtWarning and is
// saved as no code; an empty entry or one that reads as 0 removes the code
// without the warning. Failures of the settings files reach the caller.
void ChangeSensitiveCode(ui::Screen& page);

}  // namespace settings
