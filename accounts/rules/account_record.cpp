/*
 * Moves the account record to and from the customer table column by column. Each column in the
 * column tables is bound once to the record member it names. Loading reads the columns in load
 * order through each column's LoadRule; storing writes them in table order after applying the
 * column's store flags. Both handle the late-charge columns apart from the rest. SeekAccount opens
 * the file and leaves a found row in edit mode, so LoadAccountRecord reads that row and
 * StoreAccountRecord writes into it, and failures carry their column name through ColumnFailure.
 */
#include "accounts/rules/account_record.h"

#include <cmath>

#include "accounts/rules/date_rules.h"
#include "platform/numbers.h"

namespace accounts {

using platform::Value;

namespace {

const std::string kCustomerPath = "M:\\" + std::string(kCustomerFile);

// Lets std::visit take one lambda per member-pointer type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A column of the table with the record's member it loads into and stores from.
struct Bound {
    const CustomerColumn* column;
    const MemberInfo* member;
};

// Throws instead of returning null, so a Bound never holds a null member.
const MemberInfo& memberOf(const CustomerColumn& c) {
    const MemberInfo* m = findAccountMember(c.member);
    // The column table and the record are one program: a column naming no
    // member is a mistake in one of them.
    if (!m) throw std::logic_error("the account record has no member " + std::string(c.member));
    return *m;
}

// The columns the record loads (in load order) or stores (in store order),
// without those that have no member.
std::vector<Bound> bound(const std::vector<const CustomerColumn*>& columns) {
    std::vector<Bound> out;
    // Columns flagged NotInRecord or naming no member are left out.
    for (const CustomerColumn* c : columns)
        if (!c->has(NotInRecord) && !c->member.empty()) out.push_back({c, &memberOf(*c)});
    return out;
}
const std::vector<Bound>& loadOrder() {
    // Built on first use, so a column naming an unknown member throws logic_error at the first
    // load.
    static const std::vector<Bound> v = bound(customerColumnsInLoadOrder());
    return v;
}
const std::vector<Bound>& storeOrder() {
    // Stores follow the order of customerColumns(), not the load order.
    static const std::vector<Bound> v = [] {
        std::vector<const CustomerColumn*> cs;
        for (const auto& c : customerColumns()) cs.push_back(&c);
        return bound(cs);
    }();
    return v;
}

// The member takes the value (which holds one), converted to its type.
void assign(AccountRecord& r, const MemberInfo& m, const Value& v) {
    std::visit(Overloaded{
                   [&](TextMember AccountRecord::*p) { r.*p = v.toText(); },
                   [&](NumberMember AccountRecord::*p) { r.*p = v.toDouble(); },
                   [&](MoneyMember AccountRecord::*p) { r.*p = v.toMoney(); },
                   [&](SingleMember AccountRecord::*p) {
                       double d = v.toDouble();
                       // 3.4028234663852886e38 is the largest finite float; anything beyond it
                       // raises the overflow failure instead of becoming infinity.
                       if (std::fabs(d) > 3.4028234663852886e38) throw platform::overflowError();
                       r.*p = static_cast<float>(d);
                   },
                   [&](Int16Member AccountRecord::*p) {
                       // Rounded to nearest (a half to even in the default mode) before the range
                       // check, so 32767.4 fits and 32767.6 overflows.
                       double d = std::nearbyint(v.toDouble());
                       if (d < -32768 || d > 32767) throw platform::overflowError();
                       r.*p = static_cast<int16_t>(d);
                   },
                   [&](AnyMember AccountRecord::*p) { r.*p = v; },
               },
               m.pointer);
}

// Text members get the text, number members 0.
void assignPlain(AccountRecord& r, const MemberInfo& m, std::string_view text) {
    // An empty text passed here is how a missing value is read: text members get it, numeric kinds
    // get 0.
    std::visit(Overloaded{
                   [&](TextMember AccountRecord::*p) { r.*p = std::string(text); },
                   [&](NumberMember AccountRecord::*p) { r.*p = 0; },
                   [&](MoneyMember AccountRecord::*p) { r.*p = platform::Money(); },
                   [&](SingleMember AccountRecord::*p) { r.*p = 0; },
                   [&](Int16Member AccountRecord::*p) { r.*p = 0; },
                   [&](AnyMember AccountRecord::*p) { r.*p = Value(std::string(text)); },
               },
               m.pointer);
}

std::string& textMember(AccountRecord& r, const MemberInfo& m) {
    // Throws logic_error for a member that is not text, which the upper-case, date and fill rules
    // all require.
    auto* p = std::get_if<TextMember AccountRecord::*>(&m.pointer);
    if (!p) throw std::logic_error(std::string(m.name) + " is not a text member");
    return r.**p;
}

// The value the store writes for the member: text cut to the column's width.
Value stored(const AccountRecord& r, const Bound& b) {
    return std::visit(Overloaded{
                          [&](TextMember AccountRecord::*p) {
                              const std::string& t = r.*p;
                              // A storeWidth of 0 or less stores the whole text.
                              return Value(b.column->storeWidth > 0 ? firstCharacters(t, b.column->storeWidth) : t);
                          },
                          [&](NumberMember AccountRecord::*p) { return Value(r.*p); },
                          [&](MoneyMember AccountRecord::*p) { return Value(r.*p); },
                          [&](SingleMember AccountRecord::*p) { return Value(static_cast<double>(r.*p)); },
                          [&](Int16Member AccountRecord::*p) { return Value(static_cast<int>(r.*p)); },
                          [&](AnyMember AccountRecord::*p) { return r.*p; },
                      },
                      b.member->pointer);
}

bool isDate(const AccountsEnv& env, const std::string& text) {
    // A text counts as a date only when the workstation's locale recognises it.
    return env.workstation.locale().recognise(text).has_value();
}

// One column into its member by the column's load rule.
void loadColumn(const AccountsEnv& env, const Bound& b, LoadReport& report) {
    const CustomerColumn& c = *b.column;
    // Skipped before the field is read, so a NotRead column is never touched.
    if (c.load == LoadRule::NotRead) return;
    AccountRecord& r = env.customer.account;
    try {
        Value v = customerTable(env.customer).field(c.name);
        switch (c.load) {
            case LoadRule::Value:
                if (v.isNull()) {
                    // Read as 0 rather than stopping here: the members after
                    // this one must not keep the previous account's values.
                    assignPlain(r, *b.member, "");
                    // The column name is reported so the caller can list it.
                    report.withoutValue.emplace_back(c.name);
                } else {
                    assign(r, *b.member, v);
                }
                break;
            // The column's textDefault stands unless the field holds non-empty text.
            case LoadRule::Text:
                assignPlain(r, *b.member, c.textDefault);
                if (v.isNonEmptyText()) assign(r, *b.member, v);
                break;
            // A NULL or a value of 0 leaves the member at 0 or empty; only a non-zero value is
            // assigned.
            case LoadRule::Zero:
                assignPlain(r, *b.member, "");
                if (!v.isNull() && v.toDouble() != 0) assign(r, *b.member, v);
                break;
            // A NULL and a single space both leave the member at its empty default.
            case LoadRule::Ecoa:
                assignPlain(r, *b.member, "");
                if (!v.isNull() && !(v.isText() && v.text() == " ")) assign(r, *b.member, v);
                break;
            case LoadRule::NotRead: break;
        }
    } catch (const ColumnFailure&) {
        throw;
    } catch (const platform::Failure& f) {
        throw ColumnFailure(f, std::string(c.name));
    }
}

// Writes the columns (the late-charge ones or the others); a refusal cancels
// the row's change.
void storeColumns(const AccountsEnv& env, bool lateCharge) {
    platform::Recordset& t = customerTable(env.customer);
    AccountRecord& r = env.customer.account;
    try {
        for (const Bound& b : storeOrder()) {
            const CustomerColumn& c = *b.column;
            // Only the requested group; the other group is written by the other call.
            if (c.lateCharge != lateCharge) continue;
            if (c.has(UpperCaseOnStore)) {
                // The member itself is changed, so the record keeps the upper-case text after the
                // store.
                std::string& m = textMember(r, *b.member);
                m = upperCase(m);
            }
            // Checked before the non-date rule, so a member with both flags that is empty becomes
            // kNoDate first and is then tested as a date.
            if (c.has(EmptyStoredAsNoDate) && textMember(r, *b.member).empty())
                textMember(r, *b.member) = std::string(kNoDate);
            if (c.has(NonDateStoredAsNoDate) && !isDate(env, textMember(r, *b.member)))
                textMember(r, *b.member) = std::string(kNoDate);
            try {
                t.setField(c.name, stored(r, b));
            } catch (const platform::Failure& f) {
                throw ColumnFailure(f, std::string(c.name));
            }
        }
    } catch (const ColumnFailure&) {
        // A failure of the cancel itself is ignored so the caller still sees the column failure.
        try {
            if (t.editMode() != platform::EditMode::None) t.cancelUpdate();
        } catch (const platform::Failure&) {
        }
        throw;
    }
}

}  // namespace

const std::vector<MemberInfo>& accountMembers() {
    // One entry per listed member: its name as text, its type and its member pointer.
    static const std::vector<MemberInfo> members = {
#define VELMORA_MEMBER_INFO(type, name) {#name, MemberType::type, &AccountRecord::name},
        VELMORA_ACCOUNT_MEMBERS(VELMORA_MEMBER_INFO)
#undef VELMORA_MEMBER_INFO
    };
    return members;
}

const MemberInfo* findAccountMember(std::string_view name) {
    // First match by name; nullptr when none matches.
    for (const auto& m : accountMembers())
        if (m.name == name) return &m;
    return nullptr;
}

std::string memberText(const AccountRecord& r, const MemberInfo& m) {
    return std::visit(Overloaded{
                          [&](TextMember AccountRecord::*p) { return r.*p; },
                          [&](NumberMember AccountRecord::*p) { return platform::numberText(r.*p); },
                          [&](MoneyMember AccountRecord::*p) { return platform::moneyText(r.*p); },
                          [&](SingleMember AccountRecord::*p) { return platform::singleText(r.*p); },
                          [&](Int16Member AccountRecord::*p) { return std::to_string(r.*p); },
                          [&](AnyMember AccountRecord::*p) {
                              const Value& v = r.*p;
                              // A NULL value shows as the word NULL.
                              return v.isNull() ? std::string("NULL") : v.toText();
                          },
                      },
                      m.pointer);
}

platform::Recordset& customerTable(CustomerFile& cf) {
    // Failure 91 when no table was opened, so callers get a failure rather than a null
    // dereference.
    if (!cf.CustomerTable) throw platform::Failure(91, "Object variable or With block variable not set");
    return *cf.CustomerTable;
}

ColumnFailure::ColumnFailure(const platform::Failure& cause, std::string column)
    : platform::Failure(cause.number(), cause.description() + " (column " + column + ")", cause.file()),
      column_(std::move(column)) {}

void OpenCustomerFile(const AccountsEnv& env) {
    // Each open replaces the table and database handles the customer file held before.
    auto db = env.engine.open(kCustomerPath);
    std::shared_ptr<platform::Recordset> table = db->openTable(kCustomerTable);
    env.customer.CustomerTable = std::move(table);
    env.customer.CustomerDatabase = std::move(db);
}

void SeekAccount(const AccountsEnv& env) {
    CustomerFile& cf = env.customer;
    // Cleared first, so a zero number after the call means no engine failure occurred.
    cf.SeekErrorNumber = 0;
    cf.SeekErrorDescription.clear();
    try {
        // The file is reopened on each seek.
        OpenCustomerFile(env);
        platform::Recordset& t = *cf.CustomerTable;
        t.setIndex(kContractIndex);
        t.moveFirst();
        t.seek(platform::SeekOp::Equal, {Value(cf.AccountToFind)});
        if (!t.noMatch()) {
            // Only a match is put into edit mode, and its contract is copied at once into the
            // record.
            t.edit();
            cf.account.contract = t.field("contract").toText();
        }
    } catch (const platform::Failure& f) {
        cf.SeekErrorNumber = f.number();
        cf.SeekErrorDescription = f.description();
    }
}

LoadReport LoadAccountRecord(const AccountsEnv& env) {
    LoadReport report;
    // Other columns first, then the late-charge ones, whose missing-value names join the same
    // report.
    for (const Bound& b : loadOrder())
        if (!b.column->lateCharge) loadColumn(env, b, report);
    report.add(LoadLateChargeFields(env));
    AccountRecord& r = env.customer.account;
    // Dates are normalised after all columns are in, before the credit bureau defaults, which may
    // test them as dates.
    for (const Bound& b : loadOrder()) {
        if (!b.column->has(NormaliseDateOnLoad)) continue;
        std::string& m = textMember(r, *b.member);
        m = NormalisedDate(env.workstation.locale(), m);
    }
    FillCreditBureauDefaults(env);
    return report;
}

LoadReport LoadLateChargeFields(const AccountsEnv& env) {
    LoadReport report;
    for (const Bound& b : loadOrder())
        if (b.column->lateCharge) loadColumn(env, b, report);
    return report;
}

void StoreAccountRecord(const AccountsEnv& env) {
    // Other columns first, then the late-charge ones; a refusal in the first group throws before
    // the second is written.
    storeColumns(env, false);
    StoreLateChargeFields(env);
}

void StoreLateChargeFields(const AccountsEnv& env) { storeColumns(env, true); }

void FillCreditBureauDefaults(const AccountsEnv& env) {
    AccountRecord& r = env.customer.account;
    for (const Bound& b : loadOrder()) {
        const CustomerColumn& c = *b.column;
        if (c.fill == FillRule::None) continue;
        std::string& m = textMember(r, *b.member);
        bool fill = false;
        switch (c.fill) {
            case FillRule::WhenEmpty: fill = m.empty(); break;
            case FillRule::WhenNotDate: fill = !isDate(env, m); break;
            case FillRule::WhenEmptyOrSpace: fill = m.empty() || m == " "; break;
            case FillRule::None: break;
        }
        // The member is overwritten with the column's fillValue only when its rule holds.
        if (fill) m = std::string(c.fillValue);
    }
}

void ResetAccountValues(CustomerFile& cf) {
    // Clears the record and the seek state but leaves the table and database handles as they are.
    cf.account = AccountRecord{};
    cf.AccountToFind.clear();
    cf.SeekErrorNumber = 0;
    cf.SeekErrorDescription.clear();
}

}  // namespace accounts
