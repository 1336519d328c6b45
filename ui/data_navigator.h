#pragma once
// The data-bound record navigator: a caption bar with a backward and a forward
// arrow over one table of one database (opened shared and writable), and text
// boxes bound to the table's columns. A bound box shows its column's value for
// the current row; what is typed into it becomes the column's new value when
// the navigator leaves the row (an arrow, a seek, the move after a delete).
//
// A change the engine refuses when the row is saved (a text longer than its
// column, a value the column's type cannot hold, a duplicate key) stops
// nothing: the row is left as it was in the file, a message gives the
// engine's number and reason, and the navigator stays on the row with what
// was typed, so the user can correct it, or put back what the row holds
// (Esc in a bound box) and move away.
//
// In a screen's control table the navigator is three rows (see
// navigatorControls): the caption bar under the navigator's own name and its
// two arrows, named after it with "Backward" and "Forward".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "ui/controls.h"

class QObject;

namespace ui {

class Screen;

// The caption bar `name` and its arrows `name`Backward and `name`Forward, in a
// box at left, top of width x height twips, taking tab positions tab and tab + 1
// (the arrows; the bar takes none).
ControlTable navigatorControls(const std::string& name, const std::string& caption, int left, int top, int width,
                               int height, int tab);

// A bound box: the box's name and its column (any case). A box that only
// shows its column never writes it, whatever it holds when the row is left.
struct Binding {
    std::string box;
    std::string column;
    bool showOnly = false;
};

class DataNavigator {
public:
    // Wires the arrows and the bound boxes of `screen`, whose control table
    // holds navigatorControls(name, ...) and the boxes. Nothing is opened yet.
    DataNavigator(Screen& screen, std::string name, std::string database, std::string table,
                  std::vector<Binding> bindings);
    ~DataNavigator();
    DataNavigator(const DataNavigator&) = delete;
    DataNavigator& operator=(const DataNavigator&) = delete;

    // Opens the database and the table when they are not open, on the first
    // row in the table's own order. An engine failure (a missing or damaged
    // file, a repair under way) is shown as a message and leaves the
    // navigator closed; the next operation tries again. Returns whether it is open.
    bool open();
    bool isOpen() const { return rs_ != nullptr; }
    // The record set (nullptr while closed).
    platform::Recordset* recordset() { return rs_.get(); }

    // Each of these first leaves the current row (saving what was typed) and
    // returns false, having moved nothing, when that save was refused or the
    // navigator cannot be opened; the boxes then show the new position.
    //
    // Chooses an index and moves to its first row.
    bool setIndex(const std::string& index);
    bool moveFirst();
    // The arrows: the row after (before) the current one. Forward on the last
    // row stays there, backward on the first likewise; from past the end
    // (after the last row was deleted) backward returns to the last row.
    bool moveNext();
    bool movePrevious();
    // Seek on the current index with the comparison and one key, given as the
    // text typed. No row found (a key below every key for "<="): the first
    // row in index order. A key the engine cannot compare (a text that is no
    // date, for a date index) is shown as a message and moves nothing.
    bool seek(platform::SeekOp op, const std::string& key);
    // Deletes the current row, then moves to the next one (past the end
    // after the last). What was typed into the deleted row goes with it.
    // Without a current row it does nothing and says nothing.
    bool deleteCurrent();
    // Saves what was typed into the bound boxes of the current row, as
    // leaving it does. False (with the message given) when the engine refused it.
    bool saveRow();

    // Whether the bound boxes hold a change not yet saved.
    bool changed() const;
    // Whether a row is current (false past the end, on an empty table, or closed).
    bool onRow() const;
    // Puts the row's values back into the bound boxes, dropping what was typed.
    void revert();
    // What the bound box showed for the current row when the navigator put it
    // there (the empty text for a box that is not bound).
    std::string shownText(const std::string& box) const;
    // Set while a message of the navigator has been shown since the screen
    // was last hidden: a screen whose activation repositions the navigator
    // passes over the activation that closing the message brings about.
    bool messageShown() const { return messageShown_; }
    // When the screen is hidden: the message flag is cleared, and the database
    // is closed unless a change typed into the boxes is still pending, so that
    // a hidden editor does not keep the file from a repair or a compaction.
    // The next operation opens it again.
    void screenHidden();

private:
    void show();
    void close();
    void failed(const std::string& what, const std::exception& e, const std::string& box = {});
    bool guardedMove(const std::function<void()>& move, const std::string& what);

    Screen& screen_;
    std::string name_, database_, table_;
    std::vector<Binding> bindings_;
    std::vector<std::string> shown_;  // what each bound box showed for the current row
    std::shared_ptr<platform::Database> db_;
    std::unique_ptr<platform::Recordset> rs_;
    bool messageShown_ = false;
    std::unique_ptr<QObject> hideWatch_;
};

}  // namespace ui
