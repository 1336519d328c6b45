#pragma once
// The database engine's failures: each number once, with the engine's
// wording. Callers throw the failure by its name; `file` is the program path
// of the database concerned (never a host path).
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace platform {

// The numbers, for callers that tell one failure from another.
inline constexpr int kReservedError = 3000;
inline constexpr int kInvalidArgument = 3001;
inline constexpr int kNoCurrentIndex = 3019;
inline constexpr int kUpdateWithoutEdit = 3020;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kDuplicateKey = 3022;
inline constexpr int kDatabaseNotFound = 3024;
inline constexpr int kNotEnoughSpace = 3026;
inline constexpr int kNoTransaction = 3034;
inline constexpr int kDiskError = 3043;
inline constexpr int kInUse = 3045;  // the file is in use (nothing was changed)
inline constexpr int kDamaged = 3049;  // a file that fails the library's check
inline constexpr int kCannotOpenFile = 3051;
inline constexpr int kStatementSyntax = 3075;
inline constexpr int kTableNotFound = 3078;
inline constexpr int kInvalidStatement = 3129;
inline constexpr int kFieldTooSmall = 3163;
inline constexpr int kFieldNotUpdatable = 3164;
inline constexpr int kRecordDeleted = 3167;
inline constexpr int kChangedSinceCompacted = 3197;  // a compacted copy is older than its database
inline constexpr int kDatabaseExists = 3204;
inline constexpr int kCurrentlyLocked = 3218;
inline constexpr int kLockedByAnotherUser = 3260;
inline constexpr int kItemNotFound = 3265;
inline constexpr int kIndexExists = 3284;
inline constexpr int kAlterTableSyntax = 3293;
inline constexpr int kUnrecognizedFormat = 3343;
inline constexpr int kNumericOverflow = 3349;
inline constexpr int kFieldExists = 3380;
inline constexpr int kObjectInvalid = 3420;
inline constexpr int kConversionError = 3421;
inline constexpr int kNotAnIndex = 3800;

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
// A file the library's check refuses, with its first finding and what the
// user can do now (`advice`).
Failure damagedFile(const std::string& file, const std::string& finding, const std::string& advice);
Failure cannotOpenFile(const std::string& file);
Failure statementSyntax();
Failure tableNotFound(std::string_view table);
Failure invalidStatement();
Failure fieldTooSmall();
Failure fieldNotUpdatable();
Failure recordDeleted();
// A compacted copy made from a database that has changed since.
Failure changedSinceCompacted(const std::string& database, const std::string& copy);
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
