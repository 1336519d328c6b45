#include "accounts/rules/text.h"
#include "maintenance/raw_editors.h"

namespace maintenance {

void BeginDatedBrowsing(ui::Screen& s, ui::DataNavigator& nav, const char* index) {
    // Closing a message of the navigator activates the screen again; the
    // user stays where the message found him.
    if (nav.messageShown()) return;
    if (!nav.setIndex(index)) return;
    s.c("TxtStartDate").setText(s.c("TxtDate").text());
}

void SearchByDate(ui::Screen& s, ui::DataNavigator& nav) {
    const std::string date = s.c("TxtStartDate").text();
    if (accounts::characterCount(date) != 10) return;
    nav.seek(platform::SeekOp::LessEqual, date);
}

}  // namespace maintenance
