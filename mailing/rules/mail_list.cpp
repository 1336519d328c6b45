/*
 * Binds the mail record to the mailing columns. Each column names the record member, the editor
 * box and its write rule, and every load, store and layout walks the same static table. A store
 * writes accountno first and then the others in table order, cutting each to its column's width. A
 * value the engine refuses becomes MailValueRefused, and the row's buffer is dropped while the row
 * stays in edit. The steps between rows update the edited row, move, and enter edit on the row
 * they land on, holding at either end.
 */
#include "mailing/rules/mail_list.h"

#include "accounts/rules/text.h"

namespace mailing {

namespace {

using platform::Recordset;
using platform::Value;
using M = MailRecord;

void write(Recordset& set, const MailColumn& c, const MailRecord& r) {
    const std::string& v = r.*c.member;
    try {
        // A cut of 25 writes only the first 25 characters of a 30-character name, and a cut of 0
        // writes the text whole.
        set.setField(c.column, Value(c.cut > 0 ? accounts::firstCharacters(v, c.cut) : v));
    } catch (const platform::Failure& f) {
        // The wrapped failure refers to a column of the static table, so its reference stays valid
        // after the store fails.
        throw MailValueRefused(f, c);
    }
}

// Drops what a refused store put into the row's buffer, keeping the row in
// edit (edit mode reads it afresh from the file).
void undoStore(Recordset& set, bool adding) {
    try {
        // A failure of the cancel is dropped so that the refusal itself is what reaches the
        // caller.
        set.cancelUpdate();
    } catch (const platform::Failure&) {
    }
    // A changed row goes back into edit, while an add is simply dropped.
    if (!adding) set.edit();
}

// Edit mode on the current row and its record; false (record emptied) when
// the set has no current row.
bool enterEdit(Recordset& set, MailRecord& record) {
    if (set.bof() || set.eof()) {
        record = {};
        return false;
    }
    set.edit();
    record = LoadMailRecord(set);
    return true;
}

}  // namespace

const std::vector<MailColumn>& mailColumns() {
    static const std::vector<MailColumn> columns = {
        {"sequencenumber", &M::sequencenumber, "TxtSequenceno", "Sequence", -1, 0},
        {"lastname", &M::lastname, "TXTLASTNAME", "Last Name", 25, 35},
        {"firstmiddle", &M::firstmiddle, "txtfirstname", "First Name", 25, 40},
        {"PostName", &M::PostName, "TxtPostName", "Post Name", 5, 5},
        {"Title", &M::Title, "txttitle", "Title", 4, 4},
        {"addressone", &M::addressone, "txtaddressone", "Street Add. 1", 25, 35},
        {"addresstwo", &M::addresstwo, "txtaddresstwo", "Street Add. 2", 25, 35},
        {"city", &M::city, "txtcity", "City", 25, 25},
        {"state", &M::state, "txtstate", "State", 2, 2},
        {"zipcode", &M::zipcode, "TXTZIPCODE", "Zip Code", 0, 10},
        {"rating1", &M::rating1, "TxtRating1", "Rating 1", 2, 5},
        {"rating2", &M::rating2, "TxtRating2", "Rating 2", 2, 5},
        {"rating3", &M::rating3, "TxtRating3", "Rating 3", 2, 25},
        {"accountno", &M::accountno, "txtAccountNumber", "A/R Account", 0, 10},
    };
    return columns;
}

MailValueRefused::MailValueRefused(const platform::Failure& cause, const MailColumn& column)
    : platform::Failure(cause.number(), cause.description(), cause.file()), column_(column) {}

MailRecord LoadMailRecord(const Recordset& set) {
    MailRecord r;
    for (const MailColumn& c : mailColumns()) {
        Value v = set.field(c.column);
        // The sequence number becomes text whatever its type, and only a column without a value
        // gives an empty text.
        if (c.cut < 0) r.*c.member = v.isNull() ? std::string() : v.toText();
        else r.*c.member = v.isNonEmptyText() ? v.toText() : std::string();
    }
    return r;
}

void StoreMailRecord(Recordset& set, const MailRecord& record) {
    const auto& columns = mailColumns();
    // The last column, accountno, goes first. The loop below stops one column short so that it is
    // not written twice.
    write(set, columns.back(), record);
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        if (columns[i].cut >= 0) write(set, columns[i], record);
}

bool EditingRow(const Recordset& set) { return set.editMode() == platform::EditMode::Edit; }

bool StartOnFirstRow(Recordset& set, MailRecord& record) {
    set.setIndex("");
    set.moveFirst();
    return enterEdit(set, record);
}

void StoreAndStep(Recordset& set, MailRecord& record, Step step) {
    UpdateMailRow(set, record);
    if (step == Step::Next) {
        set.moveNext();
        // A step past the last row moves back onto the row just stored, and the check below does
        // the same at the first row.
        if (set.eof()) set.movePrevious();
    } else {
        set.movePrevious();
        if (set.bof()) set.moveNext();
    }
    enterEdit(set, record);
}

bool DeleteAndStep(Recordset& set, MailRecord& record) {
    set.deleteRecord();
    // The row before the deleted one is shown; when the first row was deleted, the row after it is
    // shown instead.
    set.movePrevious();
    if (set.bof()) set.moveNext();
    return enterEdit(set, record);
}

void AddMailRow(Recordset& set, const MailRecord& record) {
    set.addNew();
    try {
        StoreMailRecord(set, record);
    } catch (const MailValueRefused&) {
        undoStore(set, true);
        throw;
    }
    set.update();
}

void UpdateMailRow(Recordset& set, const MailRecord& record) {
    try {
        StoreMailRecord(set, record);
    } catch (const MailValueRefused&) {
        undoStore(set, false);
        throw;
    }
    set.update();
}

}  // namespace mailing
