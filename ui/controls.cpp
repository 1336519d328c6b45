/*
 * Turns each ControlDef row into a Qt widget (or a bare QTimer for timers), places it by dividing
 * twips by 15, and keeps it in step with the properties the program reads and writes. applyLook
 * resolves font and colours against the screen's definition and keeps the unfitted font in
 * designed_; fitText then shrinks that font in quarter points until textFits, which hands fitsIn
 * the area each widget kind really paints in. Setters that change text, size or look refit
 * afterwards. Where there is no widget, text and the enabled state live in def_. Small subclasses
 * give masked boxes their keying and list boxes their focus behaviour.
 */
#include "ui/controls.h"

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "platform/codepage.h"
#include "ui/masked_entry.h"
#include "ui/screen.h"
#include "ui/wrapped_caption.h"

namespace ui {

// Matching ignores ASCII case, and an empty name counts as the default sans face; "Courier New"
// gives "Liberation Mono", while an unknown name comes back as given, in its own case.
std::string fontFamilyFor(const std::string& name) {
    std::string n = platform::asciiLower(name);
    if (n.empty() || n == "ms sans serif" || n == "arial" || n == "sans serif" || n == "microsoft sans serif")
        return "Liberation Sans";
    if (n == "courier new" || n == "courier") return "Liberation Mono";
    if (n == "times new roman" || n == "times") return "Liberation Serif";
    return name;
}

namespace {
// The low byte is red, so LightOrange, rgb(255,192,128), becomes "#ffc080"; each byte is padded to
// two hex digits.
QString css(int64_t c) {
    return QString("#%1%2%3")
        .arg(static_cast<int>(c & 0xFF), 2, 16, QChar('0'))
        .arg(static_cast<int>((c >> 8) & 0xFF), 2, 16, QChar('0'))
        .arg(static_cast<int>((c >> 16) & 0xFF), 2, 16, QChar('0'));
}
// Every case centres vertically; labels and multi-line boxes later replace or drop the vertical
// part.
Qt::Alignment qtAlign(Align a) {
    switch (a) {
        case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
// A single-line box that tells where it draws its line of text.
class LineBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // As the box paints: its contents inside the frame, less the text margins.
    QRect contentsArea() const {
        // Taken from the style's own sub-element rectangle, so the fit test measures the same area
        // the line edit paints into.
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    }
};

// A masked entry box: each "#" of the mask takes one digit and reads "#"
// while empty; the mask's other characters cannot be typed over (see
// ui/masked_entry.h). Pasting and dropping are refused, as they could break
// the mask.
class MaskedLineBox : public LineBox {
public:
    // With no context menu and no drops, the only way to change the text is the keys handled
    // below.
    MaskedLineBox(QWidget* parent, std::string mask) : LineBox(parent), mask_(std::move(mask)) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
    }

protected:
    // An empty mask leaves a plain line edit, limited only by maxLength. Paste, cut, undo and redo
    // are swallowed. A selection is erased first, so Backspace or Delete only clears it and a
    // typed character replaces it. A character that maskedType refuses changes nothing, and its
    // key is still accepted. Keys that carry a modifier, and keys that are not printable ASCII,
    // such as arrows and Home, go to QLineEdit.
    void keyPressEvent(QKeyEvent* e) override {
        if (mask_.empty()) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
            e->matches(QKeySequence::Redo)) {
            e->accept();
            return;
        }
        MaskedEdit now{text().toStdString(), cursorPosition()};
        const bool selection = hasSelectedText();
        MaskedEdit cleared = selection ? maskedErase(mask_, now, selectionStart(), selectedText().size()) : now;
        const QString typed = e->text();
        const bool withModifier = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (e->key() == Qt::Key_Backspace) {
            put(selection ? cleared : maskedBackspace(mask_, now));
        } else if (e->key() == Qt::Key_Delete) {
            put(selection ? cleared : maskedDelete(mask_, now));
        } else if (!withModifier && typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() < 127) {
            MaskedResult r = maskedType(mask_, cleared, static_cast<char>(typed[0].unicode()));
            if (r.accepted) put(r.edit);
        } else {
            QLineEdit::keyPressEvent(e);
            return;
        }
        e->accept();
    }

private:
    // setText is skipped when the text is unchanged, and the cursor is placed afterwards because
    // setText leaves it at the end.
    void put(const MaskedEdit& m) {
        if (text().toStdString() != m.text) setText(QString::fromStdString(m.text));
        setCursorPosition(m.cursor);
    }
    std::string mask_;
};

// A list box of the platform: getting the focus makes no row current, so no
// row looks chosen while none is, and the first Down chooses the first row.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // QListWidget makes a row current when focus arrives with none; if that happened, the current
    // index is cleared with NoUpdate so the selection is left alone.
    void focusInEvent(QFocusEvent* e) override {
        bool none = currentRow() < 0;
        QListWidget::focusInEvent(e);
        if (none && currentRow() >= 0) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

// Whether `text`, laid out in `area` with `flags` at the font of `w`, is drawn
// inside the area: every line's advance across, and the ink of its letters
// (and an underline) down. The blank room a line keeps above and below its
// ink may fall outside, as it does on the platform.
bool fitsIn(const QWidget& w, const QRect& area, int flags, const QString& text) {
    // Any area holds empty text, even a zero-sized one; non-empty text never fits an empty area.
    if (text.isEmpty()) return true;
    if (area.width() <= 0 || area.height() <= 0) return false;
    const QFontMetrics fm = w.fontMetrics();
    QRect lines = fm.boundingRect(area, flags, text);
    if (lines.width() > area.width()) return false;
    QString oneLine = text;
    // Newlines become spaces and '&' is dropped (mnemonic markers are not drawn), so one tight box
    // gives the highest and lowest ink of any character.
    QRect ink = fm.tightBoundingRect(oneLine.replace('\n', ' ').remove('&'));
    // ink.top is negative above the baseline: with ascent 13 and ink.top -10, three blank pixels
    // sit above the ink and may lie outside the area.
    int blankAbove = std::max(0, fm.ascent() + ink.top());
    // bottom() is inclusive, so +1 counts the pixels of ink below the baseline; an underline can
    // reach lower than the letters.
    int inkBelow = ink.bottom() + 1;
    if (w.font().underline()) inkBelow = std::max(inkBelow, fm.underlinePos() + fm.lineWidth());
    int blankBelow = std::max(0, fm.descent() - inkBelow);
    // With lines.top 0, blankAbove 3 and an area starting at 2, the ink starts at 3 and fits; the
    // bottom test works the same way with blankBelow.
    return lines.top() + blankAbove >= area.top() && lines.top() + lines.height() - blankBelow <= area.top() + area.height();
}

// Multi-line boxes hold CR LF between lines, as the program writes them.
QString toWidgetText(const std::string& t) { return QString::fromStdString(t).replace("\r\n", "\n"); }
// The inverse of toWidgetText: every "\n" goes back to "\r\n".
std::string fromWidgetText(const QString& t) {
    QString s = t;
    return s.replace("\n", "\r\n").toStdString();
}
}  // namespace

// Widgets are parented to the screen's window, so Qt deletes them with it and the default
// destructor leaves widget_ alone.
Control::Control(Screen& screen, ControlDef def) : screen_(screen), def_(std::move(def)) {
    QWidget* parent = screen_.window();
    switch (def_.kind) {
        case Kind::TextBox:
            if (def_.look.multiline) {
                auto* w = new QPlainTextEdit(parent);
                // A multi-line box of the platform had no scroll bars unless
                // asked for, and a narrow margin.
                w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                w->document()->setDocumentMargin(2);
                w->setPlainText(toWidgetText(def_.text));
                w->setTabChangesFocus(true);
                widget_ = w;
            } else {
                auto* w = new LineBox(parent);
                w->setText(QString::fromStdString(def_.text));
                w->setCursorPosition(0);  // show a text wider than its box from its start
                // A maxLength of 0 leaves Qt's own limit in place.
                if (def_.maxLength > 0) w->setMaxLength(def_.maxLength);
                widget_ = w;
            }
            break;
        case Kind::MaskedBox: {
            auto* w = new MaskedLineBox(parent, def_.mask);
            // An empty masked box starts out holding its mask, so every '#' place shows as empty.
            w->setText(QString::fromStdString(def_.text.empty() ? def_.mask : def_.text));
            // Without a mask the box takes free text, up to its limit.
            if (def_.maxLength > 0) w->setMaxLength(def_.maxLength);
            widget_ = w;
            break;
        }
        case Kind::Label:
        // A picture is built as a plain-text label, so it wraps and takes no focus like one.
        case Kind::Picture: {
            auto* w = new QLabel(parent);
            w->setText(toWidgetText(def_.text));
            w->setWordWrap(true);
            w->setTextFormat(Qt::PlainText);
            widget_ = w;
            break;
        }
        case Kind::Button: {
            auto* w = new QPushButton(parent);
            w->setText(QString::fromStdString(def_.text));
            widget_ = w;
            break;
        }
        case Kind::ListBox: {
            auto* w = new ListBox(parent);
            // The emptiness check matters: splitting an empty string would still add one empty
            // row.
            if (!def_.text.empty())
                for (auto& item : QString::fromStdString(def_.text).split('|')) w->addItem(item);
            widget_ = w;
            break;
        }
        case Kind::Timer:
            // A timer has no widget_, so the geometry, focus and look steps below are skipped for
            // it.
            timer_ = new QTimer(parent);
            timer_->setInterval(def_.interval);
            // An interval of 0 keeps the timer stopped even when it is enabled.
            if (def_.interval > 0 && def_.enabled) timer_->start();
            break;
    }
    back_ = def_.look.back;
    fore_ = def_.look.fore;
    tooltip_ = def_.tooltip;
    if (widget_) {
        widget_->setObjectName(QString::fromStdString(def_.name));
        // Integer division truncates: a width of 2535 twips gives 169 pixels.
        widget_->setGeometry(def_.left / 15, def_.top / 15, def_.width / 15, def_.height / 15);
        if (!tooltip_.empty()) widget_->setToolTip(QString::fromStdString(tooltip_));
        widget_->setEnabled(def_.enabled);
        // Labels and pictures never take focus, which also makes canTakeFocus false for them.
        if (def_.kind == Kind::Label || def_.kind == Kind::Picture) widget_->setFocusPolicy(Qt::NoFocus);
        else widget_->setFocusPolicy(Qt::StrongFocus);
        // The wrapped caption paints the button's text; the look decides its font.
        if (def_.kind == Kind::Button && def_.look.wrap) WrapCaption(*this);
        // The look and the fit come after the geometry, so the text is measured against the box's
        // final size.
        applyLook();
        if (!def_.visible) widget_->hide();
    }
}

Control::~Control() = default;

void Control::applyLook() {
    if (!widget_) return;
    const Look& l = def_.look;
    const ScreenDef& sd = screen_.definition();
    QFont f(QString::fromStdString(fontFamilyFor(l.font.empty() ? sd.font : l.font)));
    f.setPointSizeF(l.size > 0 ? l.size : sd.size);
    // The screen's bold carries over only when the look names neither a font nor a size; a look
    // with size 12 and bold false stays unbolded on a bold screen.
    f.setBold(l.font.empty() && l.size == 0 ? (l.bold || sd.bold) : l.bold);
    f.setItalic(l.italic);
    f.setUnderline(l.underline);
    designed_ = f;
    int64_t back = back_, fore = fore_;
    // Default is resolved each time from back_ and fore_, so a later setBackColor(colour::Default)
    // goes back to the kind's colour.
    if (back == colour::Default) {
        switch (def_.kind) {
            case Kind::Label: back = sd.back; break;
            case Kind::Button: back = colour::ButtonFace; break;
            default: back = colour::Window;
        }
    }
    if (fore == colour::Default) fore = colour::Black;
    QString style = QString("background-color: %1; color: %2;").arg(css(back), css(fore));
    if (def_.kind == Kind::Button) style += " border: 1px solid #404040;";
    else if (def_.kind == Kind::Label && l.frame) style += " border: 1px solid #000000;";
    else if (def_.kind != Kind::Label && def_.kind != Kind::Picture)
        style += l.border ? " border: 1px solid #808080;" : " border: none;";
    widget_->setStyleSheet(style);
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->setAlignment(qtAlign(l.align));
    // Labels keep their horizontal alignment but draw from the top, as wrapped captions do.
    if (auto* lb = qobject_cast<QLabel*>(widget_)) lb->setAlignment((qtAlign(l.align) & ~Qt::AlignVCenter) | Qt::AlignTop);
    if (auto* pe = qobject_cast<QPlainTextEdit*>(widget_)) {
        QTextOption o = pe->document()->defaultTextOption();
        // The document option takes only the horizontal part; the vertical flags have no meaning
        // there.
        o.setAlignment(qtAlign(l.align) & Qt::AlignHorizontal_Mask);
        pe->document()->setDefaultTextOption(o);
    }
    fitText();
}

// Every call starts again from designed_, so a text that gets shorter grows back to the designed
// size.
void Control::fitText() {
    if (!widget_) return;
    QFont f = designed_;
    widget_->setFont(f);
    if (textFits()) return;
    // Step down from the designed size; a quarter point at a time keeps the
    // largest size that fits.
    for (double size = f.pointSizeF() - 0.25; size >= kSmallestFitSize; size -= 0.25) {
        f.setPointSizeF(size);
        widget_->setFont(f);
        if (textFits()) return;
    }
}

bool Control::textFits() const {
    // dynamic_cast rather than qobject_cast, since LineBox declares no meta-object; masked boxes
    // match here too.
    if (auto* e = dynamic_cast<const LineBox*>(widget_)) {
        // The line keeps 2 pixels each side and room for the text cursor.
        QRect area = e->contentsArea().adjusted(2, 0, -3, 0);
        return fitsIn(*e, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e->text());
    }
    if (auto* l = qobject_cast<const QLabel*>(widget_)) {
        // The label's own alignment and wrapping decide how the lines are laid out.
        int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        return fitsIn(*l, l->contentsRect(), flags, l->text());
    }
    if (auto* b = qobject_cast<const QPushButton*>(widget_)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // A wrapped caption is painted 2 pixels in from the contents (see WrapCaption).
        if (def_.look.wrap) area.adjust(2, 2, -2, -2);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic | (def_.look.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        return fitsIn(*b, area, flags, b->text());
    }
    if (auto* p = qobject_cast<const QPlainTextEdit*>(widget_)) {
        // The document margin is a double, rounded up so the test errs toward shrinking.
        int margin = static_cast<int>(std::ceil(p->document()->documentMargin()));
        QRect area = p->contentsRect().adjusted(margin, margin, -margin, -margin);
        return fitsIn(*p, area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, p->toPlainText());
    }
    return true;
}

// Masked boxes return their mask characters too, so an empty date box reads as its mask. A list
// returns its current row, or "" when there is none; a timer returns def_.text.
std::string Control::text() const {
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) return e->text().toStdString();
    if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) return fromWidgetText(p->toPlainText());
    if (auto* b = qobject_cast<QPushButton*>(widget_)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(widget_)) return fromWidgetText(l->text());
    if (auto* lw = qobject_cast<QListWidget*>(widget_)) {
        auto* it = lw->currentItem();
        return it ? it->text().toStdString() : std::string();
    }
    return def_.text;
}

// The cursor goes to 0 as in the constructor. List boxes and timers match no branch, so only
// def_.text changes and the list's items stay as they are.
void Control::setText(const std::string& t) {
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        e->setText(QString::fromStdString(t));
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_)) p->setPlainText(toWidgetText(t));
    else if (auto* b = qobject_cast<QPushButton*>(widget_)) b->setText(QString::fromStdString(t));
    else if (auto* l = qobject_cast<QLabel*>(widget_)) l->setText(toWidgetText(t));
    else def_.text = t;
    fitText();
}

// A timer with no widget always reads as visible.
bool Control::visible() const { return widget_ ? !widget_->isHidden() : true; }
void Control::setVisible(bool v) {
    if (widget_) widget_->setVisible(v);
}
bool Control::enabled() const { return widget_ ? widget_->isEnabled() : timerEnabled(); }
void Control::setEnabled(bool e) {
    if (widget_) widget_->setEnabled(e);
    else setTimerEnabled(e);
}
// Colours are kept apart from def_.look so that Default can be resolved again on each applyLook.
void Control::setBackColor(int64_t c) {
    back_ = c;
    applyLook();
}
void Control::setForeColor(int64_t c) {
    fore_ = c;
    applyLook();
}
void Control::setTooltip(const std::string& t) {
    tooltip_ = t;
    if (widget_) widget_->setToolTip(QString::fromStdString(t));
}
void Control::move(int left, int top) {
    def_.left = left;
    def_.top = top;
    // Only the place changes, so no refit is needed, unlike resize.
    if (widget_) widget_->move(left / 15, top / 15);
}
void Control::resize(int width, int height) {
    def_.width = width;
    def_.height = height;
    if (widget_) widget_->resize(width / 15, height / 15);
    fitText();
}
void Control::setMaxLength(int n) {
    def_.maxLength = n;
    // Zero or less restores 32767, Qt's default maximum, in place of the earlier limit.
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) e->setMaxLength(n > 0 ? n : 32767);
}
int Control::interval() const { return timer_ ? timer_->interval() : 0; }
// A nonzero interval starts or restarts the timer when def_.enabled holds. Zero stops it but keeps
// def_.enabled, so a later nonzero interval starts it again.
void Control::setInterval(int ms) {
    if (!timer_) return;
    bool on = timer_->isActive() || def_.enabled;
    timer_->setInterval(ms);
    if (ms == 0) timer_->stop();
    else if (on && def_.enabled) timer_->start();
}
// This reports def_.enabled rather than isActive, so an enabled timer with interval 0 reads as
// enabled while it is not running.
bool Control::timerEnabled() const { return timer_ ? def_.enabled : false; }
void Control::setTimerEnabled(bool on) {
    if (!timer_) return;
    def_.enabled = on;
    if (on && timer_->interval() > 0) timer_->start();
    else timer_->stop();
}

std::vector<std::string> Control::items() const {
    std::vector<std::string> out;
    if (auto* lw = qobject_cast<QListWidget*>(widget_))
        for (int i = 0; i < lw->count(); ++i) out.push_back(lw->item(i)->text().toStdString());
    return out;
}
void Control::clearItems() {
    if (auto* lw = qobject_cast<QListWidget*>(widget_)) lw->clear();
}
void Control::addItem(const std::string& item, int at) {
    if (auto* lw = qobject_cast<QListWidget*>(widget_)) {
        // A negative or too large index appends; at == count inserts at the end, which comes to
        // the same thing.
        if (at < 0 || at > lw->count()) lw->addItem(QString::fromStdString(item));
        else lw->insertItem(at, QString::fromStdString(item));
    }
}
// -1 both for a control that is not a list and for a list with no current row.
int Control::listIndex() const {
    if (auto* lw = qobject_cast<QListWidget*>(widget_)) return lw->currentRow();
    return -1;
}

bool Control::canTakeFocus() const {
    // All of focus policy, visibility and enabled state must allow it; a widget shown but placed
    // inside a hidden parent still counts as visible, since only isHidden is checked.
    return widget_ && widget_->focusPolicy() != Qt::NoFocus && !widget_->isHidden() && widget_->isEnabled();
}
void Control::setFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}
bool Control::hasFocus() const { return widget_ && widget_->hasFocus(); }
void Control::select(int start, int length) {
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
        // The span is clamped to the text: on a 10-character box, select(0, 200) selects all 10,
        // and a start past the end selects nothing.
        int n = e->text().size();
        start = std::min(start, n);
        e->setSelection(start, std::min(length, n - start));
    }
}

}  // namespace ui
