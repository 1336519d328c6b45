/*
 * Asks for a new sensitive code, shows the entry in Text1 and shows TxtWarning when
 * ReadNewSensitiveCode marks it out of range. The code's timesEleven value is then stored into a
 * freshly loaded system spec and saved, even when out of range.
 */
#include "settings/program/sensitive_code_change.h"

#include "settings/program/program_settings.h"
#include "settings/sensitive_code.h"
#include "settings/system_spec.h"
#include "ui/password.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace settings {

void ChangeSensitiveCode(ui::Screen& page) {
    ui::Program& p = page.program();
    page.c("TxtWarning").setVisible(false);
    std::string entry = ui::AskPassword(p, 30);
    page.c("Text1").setText(entry);
    NewSensitiveCode code = ReadNewSensitiveCode(entry);
    if (code.outOfRange) page.c("TxtWarning").setVisible(true);
    // The other settings as another workstation may have saved them since.
    LoadSystemSpec(p);
    state(p).spec.SensitiveCodeTimes11 = code.timesEleven;
    SaveSystemSpec(p);
}

}  // namespace settings
