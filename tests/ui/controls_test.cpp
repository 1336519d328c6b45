// Controls as the screens build them: a text is fitted to its box, and a
// list box makes no row current when it gets the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include "tests/support/program_fixture.h"
#include "ui/screen.h"

namespace {

using ui::Kind;

class ControlsTest : public vtest::ProgramFixture {};

// A status line too long for its box is shown in a smaller size of the same
// font; a text that fits again gets the designed size back.
TEST_F(ControlsTest, TextTooLongForItsBoxIsShownSmaller) {
    const ui::Look status{.font = "MS Sans Serif", .size = 9.75, .bold = true, .align = ui::Align::Center};
    ui::Screen s(p(), {.name = "T"},
                 {{.name = "TxtGoOn", .kind = Kind::TextBox, .width = 3735, .height = 375, .look = status, .tab = 0},
                  {.name = "Label1", .kind = Kind::Label, .width = 1500, .height = 375, .text = "From Torvane Inc.",
                   .look = {.size = 24, .bold = true}, .tab = 1}});
    ui::Control& line = s.c("TxtGoOn");
    const QFont designed = line.widget()->font();
    EXPECT_EQ(9.75, designed.pointSizeF());

    line.setText("Rebuilding File - insurance.mdb - Please Wait.");
    QFont fitted = line.widget()->font();
    EXPECT_TRUE(line.textFits());
    EXPECT_LT(fitted.pointSizeF(), 9.75);
    EXPECT_GE(fitted.pointSizeF(), ui::Control::kSmallestFitSize);
    EXPECT_EQ(designed.family(), fitted.family());
    EXPECT_EQ(designed.bold(), fitted.bold());

    line.setText("Done.");
    EXPECT_EQ(9.75, line.widget()->font().pointSizeF());

    // A label wraps at words first; a word wider than the box makes it smaller.
    ui::Control& label = s.c("Label1");
    EXPECT_TRUE(label.textFits());
    EXPECT_LT(label.widget()->font().pointSizeF(), 24);
    // Nothing fits a box of no size: textFits says so, and the font stops at the smallest size.
    label.resize(15, 15);
    EXPECT_FALSE(label.textFits());
    EXPECT_EQ(ui::Control::kSmallestFitSize, label.widget()->font().pointSizeF());
}

// Getting the focus makes no row current, so the first Down chooses the first row.
TEST_F(ControlsTest, ListBoxGetsTheFocusWithNoRowCurrent) {
    ui::Screen s(p(), {.name = "T"},
                 {{.name = "Printers", .kind = Kind::ListBox, .width = 3255, .height = 3180, .text = "Okidata|HP",
                   .tab = 0}});
    s.show();
    auto* list = qobject_cast<QListWidget*>(s.c("Printers").widget());
    ASSERT_NE(nullptr, list);
    QApplication::setActiveWindow(s.window());
    s.c("Printers").setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(-1, list->currentRow());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(0, list->currentRow());
    EXPECT_EQ("Okidata", s.c("Printers").text());
    s.hide();
}

}  // namespace
