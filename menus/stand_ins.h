#pragma once
// Screens of the wider store system that the two menus open but that are not
// part of this program. Each stand-in says which screen it stands for and
// leads back to the menu that opened it.
#include <string>

#include "ui/screen.h"

namespace ui {
class Program;
}

namespace menus {

// Where a stand-in's "&]" button leads.
enum class BackTo { MainMenu, UtilityMenu };

struct StandInDef {
    std::string name;     // the screen's name (SalesMenu, LateCharges, ...)
    std::string title;    // Label1: the store system's screen it stands for
    BackTo back;
};

class StandIn : public ui::Screen {
public:
    StandIn(ui::Program& p, const StandInDef& def);
    void load() override;
    void cmdexit_Click();
    // AccountLists only: "&Mailing Lists" opens the mailing lists.
    void CmdMailLists_Click();

private:
    BackTo back_;
};

// The stand-ins of both menus, by name.
const std::vector<StandInDef>& standInDefs();

// Registers every stand-in screen.
void registerStandIns(ui::Program& p);

}  // namespace menus
