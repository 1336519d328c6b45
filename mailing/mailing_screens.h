#pragma once
// The mailing-list record editor (MailAC, "Add/Change") and the screen that
// chooses a list and opens it (MailLists), a stand-in for the store system's
// own with what the editor needs of it.
#include <memory>

#include "mailing/rules/mail_list.h"
#include "ui/screen.h"

namespace mailing {

// Shared values of the mailing lists (one instance for the program): the
// open list with its record set (on the shown row, in edit mode while a row
// is being changed) and the mail record.
struct MailState {
    std::shared_ptr<platform::Database> database;
    std::unique_ptr<platform::Recordset> MailRecordSet;
    MailRecord record;
};
MailState& mailState(ui::Program& p);

class MailEditor : public ui::Screen {
public:
    explicit MailEditor(ui::Program& p);
    void load() override;
    // Every member except sequencenumber takes its box's text.
    void ReadMailScreen();
    // Every box, TxtSequenceno included, takes its member.
    void ShowMailRecord();
    void CmdGetNext_Click();
    void CmdGetPrior_Click();
    void CmdDelete_Click();
    void CmdExitUpdate_Click();
    void CmdExitNothing_Click();

private:
    // False, with a message, when no row is shown to step from or delete
    // (a new entry being typed, or a list left empty).
    bool rowShown();
    // "Get Next" and "Get Prior": the screen into the row, then the step.
    void stepTo(Step step);
    // Says which value the engine refused and puts the focus in its box.
    void refused(const MailValueRefused& f);
    // Closes the list and returns to the opening screen.
    void leave();
};

class MailLists : public ui::Screen {
public:
    explicit MailLists(ui::Program& p);
    void load() override;
    void CmdAdd_Click();
    void CmdChange_Click();
    void cmdexit_Click();

private:
    // Opens the chosen list's table as the mail record set; false (with a
    // message) when none is chosen or it cannot be opened.
    bool openChosenList();
};

// Closes the mail record set and its database; an edit not yet updated is
// dropped. Failures of the close are not the user's concern and are dropped.
void CloseMailList(ui::Program& p);

// Registers MailAC and MailLists.
void registerScreens(ui::Program& p);

}  // namespace mailing
