#pragma once
// What the scenario player looks at: the program's screens, controls and
// shared values, files and databases of the store, and what was printed.
// Every reading fails with a StepFailure saying what it found instead.
#include <filesystem>
#include <string>

namespace ui {
class Control;
class Program;
class Screen;
}  // namespace ui

namespace platform {
class PrintSurface;
class RecordingBackend;
}  // namespace platform

namespace scenario {

// A screen that exists (was created).
ui::Screen& screenNamed(ui::Program& p, const std::string& name);
// "Screen.control".
ui::Control& controlNamed(ui::Program& p, const std::string& qualified);

// "Screen.prop" or "Screen.control.prop" as the player's language names
// them, as text (docs/scenario.md lists them).
std::string property(ui::Program& p, const std::string& ref);
// `op` is "=" or "contains"; a mismatch fails with what was found.
void compare(const std::string& found, const std::string& op, const std::string& want);

// A text file of the store, read in the workstation's code page.
std::string readFileText(ui::Program& p, const std::string& path);
// Line n (from 1) of a text of CR LF lines; "(no such line)" past the end.
std::string lineOf(const std::string& content, size_t n);
// Runs a statement on a database of the store; for a query, the first
// column of the first row as the program reads it ("NULL" for no value).
std::string runSql(ui::Program& p, const std::string& path, const std::string& sql, bool query);

// Overwrites the first page of the table or index `name` with bytes that
// are no page of a database, as a write cut short can leave it.
void damageTree(ui::Program& p, const std::string& path, const std::string& name);
platform::PrintSurface& printSurfaceOf(ui::Program& p);
// The recording printer that printing goes to since a "printers" step, if any.
platform::RecordingBackend* recordingPrinter(ui::Program& p);
// A host file as the program names it ("G:\Printed\x.pdf").
std::string programPathOf(ui::Program& p, const std::filesystem::path& host);

}  // namespace scenario
