#include "platform/engine/failures.h"

namespace platform {

using namespace engine_error;

Failure reservedError(int code, const std::string& message, const std::string& f) {
    return Failure(Reserved, "Reserved error (" + std::to_string(code) + "); " + message, f);
}
Failure invalidArgument() { return Failure(InvalidArgument, "Invalid argument."); }
Failure noCurrentIndex() { return Failure(NoCurrentIndex, "Operation invalid without a current index."); }
Failure updateWithoutEdit() { return Failure(UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."); }
Failure noCurrentRecord() { return Failure(NoCurrentRecord, "No current record."); }
Failure duplicateKey(const std::string& f) {
    return Failure(DuplicateKey,
                   "The changes you requested to the table were not successful because they would create duplicate "
                   "values in the index, primary key, or relationship. Change the data in the field or fields that "
                   "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
                   "try again.",
                   f);
}
Failure databaseNotFound(const std::string& f) {
    return Failure(DatabaseNotFound, "Could not find file '" + f + "'.", f);
}
Failure notEnoughSpace(const std::string& f) { return Failure(DiskFull, "Not enough space on disk.", f); }
Failure noTransaction() {
    return Failure(NoTransaction,
                   "You tried to commit or rollback a transaction without first beginning a transaction.");
}
Failure diskOrNetworkError(const std::string& f) { return Failure(DiskError, "Disk or network error.", f); }
Failure databaseInUse(const std::string& f) {
    return Failure(DatabaseInUse, "Could not use '" + f + "'; file already in use.", f);
}
Failure databaseCorrupt(const std::string& f) {
    return Failure(CannotOpenDatabase,
                   "Cannot open database '" + f +
                       "'. It may not be a database that your application recognizes, or the file may be corrupt.",
                   f);
}
Failure salvageFailedCheck(const std::string& f, const std::string& finding) {
    return Failure(CannotOpenDatabase,
                   "Cannot open database '" + f + "'. The salvaged content failed its check (" + finding +
                       "); the file is left as it was.",
                   f);
}
Failure cannotOpenFile(const std::string& f) {
    return Failure(CannotOpenFile,
                   "The database engine cannot open the file '" + f +
                       "'. It is already opened exclusively by another user, or you need permission to view its "
                       "data.",
                   f);
}
Failure statementSyntax() { return Failure(StatementSyntax, "Syntax error in statement."); }
Failure tableNotFound(std::string_view table) {
    return Failure(TableNotFound, "The database engine cannot find the input table or query '" + std::string(table) +
                                      "'. Make sure it exists and that its name is spelled correctly.");
}
Failure invalidStatement() {
    return Failure(InvalidStatement,
                   "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
}
Failure fieldTooSmall() {
    return Failure(FieldTooSmall,
                   "The field is too small to accept the amount of data you attempted to add. Try inserting or "
                   "pasting less data.");
}
Failure fieldNotUpdatable() { return Failure(FieldNotUpdatable, "Field can't be updated."); }
Failure recordDeleted() { return Failure(RecordDeleted, "Record is deleted."); }
Failure databaseExists(const std::string& f) { return Failure(DatabaseExists, "Database already exists.", f); }
Failure currentlyLocked(const std::string& f) {
    return Failure(CurrentlyLocked, "Could not update; currently locked.", f);
}
Failure lockedByAnotherUser(const std::string& f) {
    return Failure(LockedByAnotherUser, "Couldn't update; currently locked by another user of '" + f + "'.", f);
}
Failure itemNotFound() { return Failure(ItemNotFound, "Item not found in this collection."); }
Failure indexExists() { return Failure(IndexExists, "Index already exists."); }
Failure alterTableSyntax() { return Failure(AlterTableSyntax, "Syntax error in ALTER TABLE statement."); }
Failure unrecognizedDatabase(const std::string& f) {
    return Failure(UnrecognizedFormat, "Unrecognized database format '" + f + "'.", f);
}
Failure numericOverflow() { return Failure(NumericOverflow, "Numeric field overflow."); }
Failure fieldExists(const std::string& field, const std::string& table) {
    return Failure(FieldExists, "Field '" + field + "' already exists in table '" + table + "'.");
}
Failure objectInvalid() { return Failure(ObjectInvalid, "Object invalid or no longer set."); }
Failure conversionError() { return Failure(ConversionError, "Data type conversion error."); }
Failure notAnIndex(std::string_view index) {
    return Failure(NotAnIndex, "'" + std::string(index) + "' is not an index in this table.");
}

}  // namespace platform
