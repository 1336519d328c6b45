#pragma once
// A mailing list (mail1.mdb to mail5.mdb, table Table1) as its record editor
// works on it: the mail record (one member per column, all text), its load
// from and store into the current row, and the steps between rows, with what
// the editor does where no row is left to step to. Plain C++ over the
// engine; no window.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/failure.h"

namespace mailing {

// The five mailing lists, as the opening screen offers them.
inline const std::vector<std::string> kMailLists = {"mail1.mdb", "mail2.mdb", "mail3.mdb", "mail4.mdb",
                                                    "mail5.mdb"};
inline constexpr const char* kMailTable = "table1";

struct MailRecord {
    std::string sequencenumber, lastname, firstmiddle, PostName, Title, addressone, addresstwo, city, state, zipcode,
        rating1, rating2, rating3, accountno;
    bool operator==(const MailRecord&) const = default;
};

// One column of a mailing list with the editor's box that shows it.
struct MailColumn {
    const char* column;
    std::string MailRecord::*member;
    const char* box;
    const char* caption;
    int cut;       // characters written to the row; 0 uncut; -1 never written
    int boxLimit;  // characters the box takes; 0 no limit
};

// In the order of the table (sequencenumber first, accountno last).
const std::vector<MailColumn>& mailColumns();

// Thrown by the store when the engine refuses a value (a text longer than
// its column): the column with its box, and the engine's failure.
class MailValueRefused : public platform::Failure {
public:
    MailValueRefused(const platform::Failure& cause, const MailColumn& column);
    const MailColumn& column() const { return column_; }

private:
    const MailColumn& column_;
};

// From the current row (or the row being edited): sequencenumber as text
// (empty when it holds no value), every other member by the text rule
// (empty unless the column holds a non-empty value).
MailRecord LoadMailRecord(const platform::Recordset& set);

// Writes accountno first, then the other members in the table's order, each
// cut as its column says; sequencenumber is not written. The set must be in
// edit or add mode. A value the engine refuses is MailValueRefused.
void StoreMailRecord(platform::Recordset& set, const MailRecord& record);

// Whether the set is on a row it edits (the shown row of a list being
// changed); false while a new row is being typed and in an empty list.
bool EditingRow(const platform::Recordset& set);

// Positions the set on its first row in table order, in edit mode, and
// loads it. False (record emptied, nothing in edit) when the list is empty.
bool StartOnFirstRow(platform::Recordset& set, MailRecord& record);

enum class Step { Next, Prior };

// "Get Next" / "Get Prior" once the record holds the screen: stores it into
// the edited row and updates it, moves, enters edit mode and loads the new
// row into `record`. Past the last row (or before the first) it stays on the
// row it stored. A refused value (MailValueRefused) leaves the row unchanged
// on file and still in edit, the record as it was. Requires EditingRow.
void StoreAndStep(platform::Recordset& set, MailRecord& record, Step step);

// "Delete Record" once confirmed: deletes the edited row and shows the row
// before it; when it was the first, the row that follows it. False, with
// the record emptied and nothing in edit, when the list is now empty.
// Requires EditingRow.
bool DeleteAndStep(platform::Recordset& set, MailRecord& record);

// "Exit and UPDATE" of a new row: adds it. A refused value adds nothing.
void AddMailRow(platform::Recordset& set, const MailRecord& record);
// "Exit and UPDATE" of the edited row: stores and updates it. A refused
// value leaves it unchanged on file and still in edit.
void UpdateMailRow(platform::Recordset& set, const MailRecord& record);

}  // namespace mailing
