/*
 * Gives a heading box its fixed look and behaviour; its text is left to the code that builds or
 * opens the editor.
 */
#include "reservation/title_box.h"

namespace reservation {

using namespace platform::ui;

void make_title_box(TextBox& box) {
    box.set_editing(Editing::ReadOnly);
    box.set_lines(TextLines::Multi);
    box.set_alignment(Alignment::Centre);
    box.set_back_colour(cyan);
    box.set_fore_colour(red);
    box.set_font({"ＭＳ ゴシック", 12, FontWeight::Bold});
    box.set_pointer(MousePointer::Arrow);
    box.set_tab_stop(TabStop::No);
}

} // namespace reservation
