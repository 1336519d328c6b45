/*
 * Shows the program's message and input boxes, recording each request and answering from preset
 * answers first. Each call runs the program's before-asking hooks and logs the title with its
 * text. It then either takes a preset answer (a count of OKs for messages, a front-first queue for
 * inputs), falls back to standard error or no answer when headless or without an application, or
 * runs a modal box. After a modal box it checks whether the program ended meanwhile.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

#include "ui/program.h"

namespace ui {

namespace {
// A line break of the program's texts (CR LF, or a carriage return alone) as
// the toolkit's label breaks a line.
QString shownText(const std::string& t) {
    // CR LF must be replaced before a lone CR, so "a\r\nb" becomes "a\nb" with one break rather
    // than two.
    return QString::fromStdString(t).replace("\r\n", "\n").replace('\r', '\n');
}
}  // namespace

void Dialogs::message(const std::string& text, const std::string& title) {
    program_.beforeAsking();
    messages_.push_back({title, text});
    // Each preset OK answers one message without showing it, though the message is still recorded
    // above.
    if (messageOks_ > 0) {
        --messageOks_;
        return;
    }
    if (program_.headless() || !qApp) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), shownText(text),
                    QMessageBox::Ok);
    box.exec();
    // Throws ProgramEnded when the program ended while the box was open, so the calling routine
    // goes no further.
    program_.checkEnded();
}

std::optional<std::string> Dialogs::input(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText, int leftTwips, int topTwips) {
    program_.beforeAsking();
    inputPrompts_.push_back({title, prompt});
    if (!inputs_.empty()) {
        auto a = inputs_.front();
        inputs_.pop_front();
        return a;
    }
    // Headless, or with no application, the box answers as if cancelled.
    if (program_.headless() || !qApp) return std::nullopt;
    QInputDialog dlg;
    dlg.setWindowTitle(QString::fromStdString(title));
    dlg.setLabelText(shownText(prompt));
    dlg.setTextValue(QString::fromStdString(defaultText));
    // Twips to pixels at 15 per pixel, so 1500, 3000 gives 100, 200; a negative coordinate leaves
    // the placing to the toolkit.
    if (leftTwips >= 0 && topTwips >= 0) dlg.move(leftTwips / 15, topTwips / 15);
    bool ok = dlg.exec() == QDialog::Accepted;
    program_.checkEnded();
    if (!ok) return std::nullopt;
    return dlg.textValue().toStdString();
}

}  // namespace ui
