#pragma once
// The Rebuild Databases screen: seven databases repaired one at a time, the
// customer and payment-history files compacted into copies, and "Final Step",
// which puts a compacted copy in place of its database.
#include <string>

#include "ui/screen.h"

namespace maintenance {

class Rebuild : public ui::Screen {
public:
    explicit Rebuild(ui::Program& p);
    void load() override;
    // Command1 to Command7: repairs M:\ + name, with the status box's two lines.
    void RepairFile(const std::string& name);
    void Command8_Click();   // Compact Cusfile
    void Command10_Click();  // Compact Detail.mdb
    void Command11_Click();  // Final Step
    void cmdexit_Click();

    // The input box of Final Step: prompt and title, no default text, placed
    // at ((display width - 5000) / 2, (display height - 3500) / 2). Returns
    // the text typed, or "No Response" when it is empty or the box cancelled.
    std::string AskText(const std::string& prompt, const std::string& title);

private:
    void Compact(const std::string& what, const std::string& source, const std::string& destination);
    void SetStatus(const std::string& text);
};

// Registers Rebuild and the raw file editors, and Change Date's shared values.
void registerScreens(ui::Program& p);

}  // namespace maintenance
