#pragma once
// The database engine's failures: each number once, with the engine's
// wording. Callers throw the failure by its name; `file` is the program path
// of the database concerned (never a host path).
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace platform {

// The numbers, for callers that tell one failure from another.
namespace engine_error {
enum : int {
    Reserved = 3000,
    InvalidArgument = 3001,
    NoCurrentIndex = 3019,
    UpdateWithoutEdit = 3020,
    NoCurrentRecord = 3021,
    DuplicateKey = 3022,
    DatabaseNotFound = 3024,
    DiskFull = 3026,
    NoTransaction = 3034,
    DiskError = 3043,
    DatabaseInUse = 3045,
    CannotOpenDatabase = 3049,
    CannotOpenFile = 3051,
    StatementSyntax = 3075,
    TableNotFound = 3078,
    InvalidStatement = 3129,
    FieldTooSmall = 3163,
    FieldNotUpdatable = 3164,
    RecordDeleted = 3167,
    DatabaseExists = 3204,
    CurrentlyLocked = 3218,
    LockedByAnotherUser = 3260,
    ItemNotFound = 3265,
    IndexExists = 3284,
    AlterTableSyntax = 3293,
    UnrecognizedFormat = 3343,
    NumericOverflow = 3349,
    FieldExists = 3380,
    ObjectInvalid = 3420,
    ConversionError = 3421,
    NotAnIndex = 3800,
};
}  // namespace engine_error

// A library failure the engine has no number of its own for.
Failure reservedError(int code, const std::string& message, const std::string& file);
Failure invalidArgument();
Failure noCurrentIndex();
Failure updateWithoutEdit();
Failure noCurrentRecord();
Failure duplicateKey(const std::string& file);
Failure databaseNotFound(const std::string& file);
Failure notEnoughSpace(const std::string& file);
Failure noTransaction();
Failure diskOrNetworkError(const std::string& file);
Failure databaseInUse(const std::string& file);
Failure databaseCorrupt(const std::string& file);
// A repair's salvaged content that failed the library's check (`finding`).
Failure salvageFailedCheck(const std::string& file, const std::string& finding);
Failure cannotOpenFile(const std::string& file);
Failure statementSyntax();
Failure tableNotFound(std::string_view table);
Failure invalidStatement();
Failure fieldTooSmall();
Failure fieldNotUpdatable();
Failure recordDeleted();
Failure databaseExists(const std::string& file);
Failure currentlyLocked(const std::string& file);
Failure lockedByAnotherUser(const std::string& file);
Failure itemNotFound();
Failure indexExists();
Failure alterTableSyntax();
Failure unrecognizedDatabase(const std::string& file);
Failure numericOverflow();
Failure fieldExists(const std::string& field, const std::string& table);
Failure objectInvalid();
Failure conversionError();
Failure notAnIndex(std::string_view index);

}  // namespace platform
