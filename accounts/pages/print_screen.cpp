#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "accounts/pages/account_pages.h"
#include "platform/print/print_surface.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace accounts {

void PrintScreen(ui::Screen& page, const std::string& what) {
    ui::Program& p = page.program();
    ui::Screen& choice = p.screens().get("PleaseAlign");
    choice.c("Text1").setText(what);
    choice.showModal();
    // An answer that is no number is no 1.
    std::optional<double> answer = ui::readNumberOrNothing(p.shared().PrintFlag);
    if (!answer || *answer != 1) return;
    platform::PrintSurface* surface = p.printSurface();
    if (!surface) return;
    // The page as it shows on the display, the printer choice gone from it.
    p.yield();
    QImage image = page.window()->grab().toImage();
    platform::PrintedDocument printed = surface->printImage(image, page.definition().caption);
    if (!printed.file.empty())
        p.dialogs().message("No printer is installed: " + page.definition().caption + " was saved as " +
                            printed.file.string() + ".");
}

}  // namespace accounts
