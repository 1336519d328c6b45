/*
 * Maps each quick-update box to a member of the account record and a kind, and moves values both
 * ways between the boxes' texts and the record. A member is found by name through
 * findAccountMember and reached through a member pointer of the type its kind needs, so a wrong
 * name or type in the table throws logic_error the first time that box is used. Showing goes
 * through QuickUpdateBoxText or QuickUpdateBoxAmount. Reading back goes through
 * ReadQuickUpdateBoxes, which compares each typed text with the text the box was filled with and
 * changes only the boxes whose text differs.
 */
#include "accounts/rules/quick_update_boxes.h"

#include <optional>
#include <stdexcept>

#include "platform/numbers.h"

namespace accounts {

const std::vector<QuickUpdateBox>& quickUpdateBoxes() {
    using K = QuickBoxKind;
    // Built on the first call and shared by every caller afterwards. This order is also the order
    // in which ReadQuickUpdateBoxes checks the money boxes, so the unreadable amount it reports is
    // the first one in this list.
    static const std::vector<QuickUpdateBox> boxes = {
        {"TxtLastName", "lastname", K::Text},
        {"txtfirstname", "firstname", K::Text},
        {"TxtContract", "contract", K::Text},
        {"txtaddressone", "addressone", K::Text},
        {"Txtaddresstwo", "addresstwo", K::Text},
        {"txtcity", "city", K::Text},
        {"txtstate", "state", K::Text},
        {"TXTZIPCODE", "zipcode", K::Text},
        {"TxtHomeTele", "hometele", K::Text},
        {"TxtWorkphone", "workphone", K::Text},
        {"TxtDOB", "DoB", K::DateOfBirth},
        {"TxtPurchaserSS", "purchaserss", K::Text},
        {"txtspousename", "spousename", K::Text},
        {"txtspousess", "spousess", K::Text},
        {"txtsection", "section", K::Text},
        {"txttitle", "Title", K::Text},
        {"Txtpchdate", "pchdate", K::Text},
        {"txtorigduedate", "origduedate", K::Text},
        {"txttelelocation", "telelocation", K::Text},
        {"txtcl", "Cl", K::Money},
        {"txtans", "ans", K::Money},
        {"txtprop", "Prop", K::Money},
        {"txtunempl", "unempl", K::Money},
        {"txttmon1", "tmon1", K::Count},
        {"txttamt1", "tamt1", K::Money},
        {"txttamt2", "tamt2", K::Money},
        {"txtcurbal", "curbal", K::Money},
        {"txtfinancecharge", "financecharge", K::Money},
        {"txtstatus", "status", K::Text},
    };
    return boxes;
}

namespace {

// The record's member of a box, of the member type the box's kind needs.
template <class T>
T& member(AccountRecord& r, const QuickUpdateBox& b) {
    // The member's pointer may be one of several member-pointer types. get_if gives null when the
    // name exists but holds another type than T, and that case is treated like a missing member.
    const MemberInfo* m = findAccountMember(b.member);
    auto* p = m ? std::get_if<T AccountRecord::*>(&m->pointer) : nullptr;
    // The box table and the record are one program: a mismatch is a mistake in one of them.
    if (!p) throw std::logic_error("the account record has no member " + std::string(b.member) + " of that type");
    return r.**p;
}
template <class T>
const T& member(const AccountRecord& r, const QuickUpdateBox& b) {
    // The const overload reuses the non-const lookup and only reads through the result, which it
    // returns as const.
    return member<T>(const_cast<AccountRecord&>(r), b);
}

// A box missing from the map reads as empty, so a box missing from both typed and filled counts as
// unchanged.
std::string textOf(const BoxTexts& texts, std::string_view box) {
    auto it = texts.find(box);
    return it == texts.end() ? std::string() : it->second;
}

// Gives an empty result when numberReading finds no number or when the amount does not fit a
// Money. Either case makes ReadQuickUpdateBoxes report the box.
std::optional<platform::Money> moneyReading(const std::string& text) {
    try {
        auto v = platform::numberReading(text);
        if (!v) return std::nullopt;
        return platform::Money::fromDouble(*v);
    } catch (const platform::Failure&) {
        return std::nullopt;  // too large for an amount
    }
}

}  // namespace

std::string QuickUpdateBoxText(const AccountRecord& r, const QuickUpdateBox& b) {
    switch (b.kind) {
        case QuickBoxKind::Text: return member<TextMember>(r, b);
        case QuickBoxKind::DateOfBirth: {
            const std::string& dob = member<TextMember>(r, b);
            // A stored kNoDate shows as an empty box. ReadQuickUpdateBoxes turns an empty box back
            // into kNoDate, so an empty date of birth survives being shown and read back.
            return dob == kNoDate ? std::string() : dob;
        }
        case QuickBoxKind::Count: return platform::numberText(member<NumberMember>(r, b));
        case QuickBoxKind::Money: break;
    }
    // Money boxes leave the switch and reach this throw. Callers take their value from
    // QuickUpdateBoxAmount instead, so asking for a money box's text is a programming mistake.
    throw std::logic_error("a money box's text is the screen's money format");
}

platform::Money QuickUpdateBoxAmount(const AccountRecord& r, const QuickUpdateBox& b) {
    return member<MoneyMember>(r, b);
}

const QuickUpdateBox* ReadQuickUpdateBoxes(AccountRecord& r, const BoxTexts& typed, const BoxTexts& filled) {
    // Every amount is read before anything changes, so a refusal leaves the
    // record as it was.
    std::vector<std::pair<const QuickUpdateBox*, platform::Money>> amounts;
    // The first pass looks only at money boxes. For example, txtcl filled with "12.50" and typed
    // as "12.5" differs from its filled text, reads as 12.5 and is queued. If txtans is typed as
    // "abc", the function returns txtans's entry before any member is written.
    for (const QuickUpdateBox& b : quickUpdateBoxes()) {
        if (b.kind != QuickBoxKind::Money) continue;
        const std::string text = textOf(typed, b.box);
        if (text == textOf(filled, b.box)) continue;
        auto m = moneyReading(text);
        if (!m) return &b;
        amounts.emplace_back(&b, *m);
    }
    for (const auto& [b, m] : amounts) member<MoneyMember>(r, *b) = m;
    // The second pass writes the other kinds. Money entries are skipped here because the first
    // pass already stored them.
    for (const QuickUpdateBox& b : quickUpdateBoxes()) {
        const std::string text = textOf(typed, b.box);
        if (text == textOf(filled, b.box)) continue;
        switch (b.kind) {
            case QuickBoxKind::Text: member<TextMember>(r, b) = text; break;
            case QuickBoxKind::DateOfBirth: member<TextMember>(r, b) = text.empty() ? std::string(kNoDate) : text; break;
            // The count is read by leadingNumber and is not checked, so only a money box can make
            // the reading fail.
            case QuickBoxKind::Count: member<NumberMember>(r, b) = platform::leadingNumber(text); break;
            case QuickBoxKind::Money: break;
        }
    }
    return nullptr;
}

}  // namespace accounts
