#pragma once
// The raw file editors: the customer file, the payment history and the
// insurance file shown record by record, exactly as stored, through a
// data-bound navigator, for repairs by hand; and the steps of the utility
// menu's five editor buttons, each behind its fixed password. The comment-file
// and inventory-transaction editors belong to the store system's other
// programs: CommentEdit and InvTransEdit stand in for them.
#include <memory>

#include "ui/data_navigator.h"
#include "ui/screen.h"

namespace maintenance {

// The customer file editor: title "Cusfile Editor - Be Careful".
class CusfileEdit : public ui::Screen {
public:
    explicit CusfileEdit(ui::Program& p);
    void load() override;
    void CmdDelete_Click();
    void cmdexit_Click();  // "Main Menu"
    ui::DataNavigator& Data1() { return *data1_; }

private:
    std::unique_ptr<ui::DataNavigator> data1_;
};

// The payment history editor: title "Detail Editor - Be Careful".
class DetailScan : public ui::Screen {
public:
    explicit DetailScan(ui::Program& p);
    void load() override;
    void activate() override;
    void CmdSearch_Click();
    void CmdDelete_Click();
    void cmdexit_Click();  // "Utility Menu"
    ui::DataNavigator& Data1() { return *data1_; }

private:
    std::unique_ptr<ui::DataNavigator> data1_;
};

// The insurance file editor: title "Insurance File Editor - Be Careful".
class InsuranceScan : public ui::Screen {
public:
    explicit InsuranceScan(ui::Program& p);
    void load() override;
    void activate() override;
    void CmdSearch_Click();
    void CmdDelete_Click();
    void cmdexit_Click();  // "Main Menu"
    ui::DataNavigator& Data1() { return *data1_; }

private:
    std::unique_ptr<ui::DataNavigator> data1_;
};

// What the payment and insurance editors do alike. At each activation
// browsing starts at the first record in `index` order and the search box
// (TxtStartDate) offers the record's date (TxtDate) — except when a message
// of the navigator activated the screen again. The search seeks the last
// record not after the date typed, and only for exactly 10 characters.
void BeginDatedBrowsing(ui::Screen& s, ui::DataNavigator& nav, const char* index);
void SearchByDate(ui::Screen& s, ui::DataNavigator& nav);

// The words the editor buttons ask for.
inline constexpr const char* kEditorPassword = "MOSSGRAIN";
inline constexpr const char* kCustomerEditorPassword = "TURNIP";

// The utility menu's editor buttons: the password handshake, then the editor.
// A wrong entry opens nothing and says nothing; the utility menu stays shown.
void OpenCommentEditor(ui::Program& p);    // "Comment File Editor"
void OpenInvTransEditor(ui::Program& p);   // "Inventory Trans. Editor"
void OpenInsuranceEditor(ui::Program& p);  // "Insurance File Editor"
void OpenPaymentEditor(ui::Program& p);    // "Payment File Editor"
// "Customer File Editor": after the password, the account number is asked;
// an empty answer (or Cancel) and "M" open nothing, any other answer opens
// the editor on the last account number not above it.
void OpenCustomerEditor(ui::Program& p);

// Registers CusfileEdit, DetailScan, InsuranceScan, CommentEdit and InvTransEdit.
void registerRawEditors(ui::Program& p);

}  // namespace maintenance
