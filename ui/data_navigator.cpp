#include "ui/data_navigator.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/codepage.h"
#include "platform/failure.h"
#include "ui/dialogs.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr int kArrowWidth = 345;

// Tells the navigator whenever the screen is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget* window, DataNavigator& nav) : nav_(nav) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) nav_.screenHidden();
        return false;
    }

private:
    DataNavigator& nav_;
};

// What a bound box shows for a value: nothing for no value (and for bytes,
// which no box can show), else the value's text.
std::string boxText(const platform::Value& v) {
    if (v.isNull() || v.kind() == platform::Value::Kind::Binary) return {};
    return v.toText();
}

// What a bound box's text writes: an empty box is the empty text in a text
// column and no value in any other; other texts go to the engine as typed,
// which converts them to the column's type or refuses them.
platform::Value columnValue(const platform::ColumnDef& col, const std::string& text) {
    if (!text.empty()) return platform::Value(text);
    if (col.type == platform::ColumnType::Text || col.type == platform::ColumnType::Memo) return platform::Value("");
    return platform::Value::null();
}

}  // namespace

ControlTable navigatorControls(const std::string& name, const std::string& caption, int left, int top, int width,
                               int height, int tab) {
    const Look bar{.back = colour::White, .fore = colour::Black, .font = "MS Sans Serif", .size = 8.25,
                   .align = Align::Center, .frame = true};
    const Look arrow{.back = colour::ButtonFace, .font = "MS Sans Serif", .size = 8.25, .bold = true};
    return {
        {.name = name + "Backward", .kind = Kind::Button, .left = left, .top = top, .width = kArrowWidth,
         .height = height, .text = "\u25C4", .look = arrow, .tab = tab},
        {.name = name + "Forward", .kind = Kind::Button, .left = left + width - kArrowWidth, .top = top,
         .width = kArrowWidth, .height = height, .text = "\u25BA", .look = arrow, .tab = tab + 1},
        {.name = name, .kind = Kind::Label, .left = left + kArrowWidth, .top = top, .width = width - 2 * kArrowWidth,
         .height = height, .text = caption, .look = bar},
    };
}

DataNavigator::DataNavigator(Screen& screen, std::string name, std::string database, std::string table,
                             std::vector<Binding> bindings)
    : screen_(screen),
      name_(std::move(name)),
      database_(std::move(database)),
      table_(std::move(table)),
      bindings_(std::move(bindings)),
      shown_(bindings_.size()) {
    screen_.on(name_ + "Backward", Event::Click, [this] { movePrevious(); });
    screen_.on(name_ + "Forward", Event::Click, [this] { moveNext(); });
    for (const Binding& b : bindings_)
        screen_.onKeyDown(b.box, [this](int keyCode, int, const std::string&) {
            if (keyCode != key::Escape) return false;
            revert();
            return true;
        });
    hideWatch_ = std::make_unique<HideWatch>(screen_.window(), *this);
}

DataNavigator::~DataNavigator() = default;

bool DataNavigator::open() {
    if (rs_) return true;
    Program& p = screen_.program();
    try {
        db_ = p.engine().open(database_);
        rs_ = db_->openTable(table_);
        // A bound column the table lacks is a fault of the file: say so now,
        // not at every row.
        for (const Binding& b : bindings_)
            if (!rs_->definition().column(b.column)) throw platform::itemNotFound();
        rs_->moveFirst();
    } catch (const platform::Failure& f) {
        close();
        failed("The file cannot be edited now.", f);
        return false;
    }
    show();
    return true;
}

void DataNavigator::close() {
    try {
        if (rs_) rs_->close();
        if (db_) db_->close();
    } catch (const platform::Failure&) {
        // Closing what the program's end has closed already.
    }
    rs_.reset();
    db_.reset();
}

void DataNavigator::screenHidden() {
    messageShown_ = false;
    if (!changed()) close();
}

bool DataNavigator::onRow() const {
    if (!rs_ || rs_->eof() || rs_->bof()) return false;
    // After a delete, or a seek that found nothing, no row is current either.
    try {
        rs_->field(rs_->definition().columns.front().name);
        return true;
    } catch (const platform::Failure&) {
        return false;
    }
}

bool DataNavigator::changed() const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (!bindings_[i].showOnly && screen_.c(bindings_[i].box).text() != shown_[i]) return true;
    return false;
}

void DataNavigator::show() {
    const bool row = onRow();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        std::string t;
        if (row) {
            try {
                t = boxText(rs_->field(bindings_[i].column));
            } catch (const platform::Failure&) {
                t.clear();  // a value no text can show (checked at the open: the column is there)
            }
        }
        Control& box = screen_.c(bindings_[i].box);
        box.setText(t);
        shown_[i] = box.text();  // as the box holds it (a box may take fewer characters)
    }
}

void DataNavigator::revert() {
    for (size_t i = 0; i < bindings_.size(); ++i) screen_.c(bindings_[i].box).setText(shown_[i]);
}

std::string DataNavigator::shownText(const std::string& box) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].box == box) return shown_[i];
    return {};
}

void DataNavigator::failed(const std::string& what, const std::exception& e, const std::string& box) {
    // A failure's text is its number, description and file.
    const std::string text =
        dynamic_cast<const platform::Failure*>(&e) ? e.what() : std::string("Error 5: ") + e.what();
    messageShown_ = true;
    screen_.program().dialogs().message(text + "\r\n\r\n" + what, "Velmora");
    if (!box.empty() && screen_.visible()) screen_.c(box).setFocus();
}

bool DataNavigator::saveRow() {
    if (!rs_ || !changed()) return true;
    // Past the end there is no row to take what was typed.
    if (!onRow()) return true;
    std::string box;
    try {
        rs_->edit();
        for (size_t i = 0; i < bindings_.size(); ++i) {
            const std::string typed = screen_.c(bindings_[i].box).text();
            if (bindings_[i].showOnly || typed == shown_[i]) continue;
            box = bindings_[i].box;
            rs_->setField(bindings_[i].column, columnValue(*rs_->definition().column(bindings_[i].column), typed));
        }
        box.clear();
        rs_->update();
    } catch (const platform::Failure& f) {
        // Nothing of the row is written: the edit is dropped as a whole.
        try {
            if (rs_->editMode() != platform::EditMode::None) rs_->cancelUpdate();
        } catch (const platform::Failure&) {
        }
        failed("The record was not saved. Correct what was typed, or press Esc in a box to put back what the "
               "record holds, then move on.",
               f, box);
        return false;
    }
    show();
    return true;
}

bool DataNavigator::guardedMove(const std::function<void()>& move, const std::string& what) {
    if (!open() || !saveRow()) return false;
    try {
        move();
    } catch (const platform::Failure& f) {
        show();
        failed(what, f);
        return false;
    }
    show();
    return true;
}

bool DataNavigator::setIndex(const std::string& index) {
    return guardedMove([&] { rs_->setIndex(index); }, "The records stay in the order they had.");
}

bool DataNavigator::moveFirst() {
    return guardedMove([&] { rs_->moveFirst(); }, "The record shown stays.");
}

bool DataNavigator::moveNext() {
    return guardedMove(
        [&] {
            if (rs_->eof()) return;  // past the end, or no rows at all
            try {
                rs_->moveNext();
            } catch (const platform::Failure& f) {
                if (f.number() != platform::kNoCurrentRecord) throw;
                rs_->moveFirst();  // no position to go on from (a seek that found nothing)
                return;
            }
            if (rs_->eof()) rs_->moveLast();
        },
        "The record shown stays.");
}

bool DataNavigator::movePrevious() {
    return guardedMove(
        [&] {
            if (rs_->eof() && rs_->bof()) return;  // no rows
            try {
                rs_->movePrevious();
            } catch (const platform::Failure& f) {
                if (f.number() != platform::kNoCurrentRecord) throw;
                rs_->moveLast();
                return;
            }
            if (rs_->bof()) rs_->moveFirst();
        },
        "The record shown stays.");
}

bool DataNavigator::seek(platform::SeekOp op, const std::string& key) {
    return guardedMove(
        [&] {
            rs_->seek(op, {platform::Value(key)});
            if (rs_->noMatch()) rs_->moveFirst();
        },
        "Nothing was found for \"" + key + "\".");
}

bool DataNavigator::deleteCurrent() {
    if (!open()) return false;
    if (!onRow()) return true;
    try {
        rs_->deleteRecord();
    } catch (const platform::Failure& f) {
        failed("The record was not deleted.", f);
        return false;
    }
    try {
        rs_->moveNext();
    } catch (const platform::Failure& f) {
        show();
        failed("The record was deleted.", f);
        return true;
    }
    show();
    return true;
}

}  // namespace ui
