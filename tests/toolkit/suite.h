#pragma once

// The tests that every toolkit passes alike, written once over a driver and compiled into each
// build's toolkit tests with that build's driver: "toolkit_driver.h" is the build's own
// (tests/qt for the Qt toolkit, tests/win32 for the Win32 one) and names it `Driver`.
//
// A driver is the program's composition over its toolkit and a temporary Windows system of the
// test's own, whose terminal profile names C:\DL (with a folder HYO in it), and what a user does
// to its windows and sees on them, through the toolkit's own input (clicks and keys that reach
// the native widgets, never the forms' methods). Controls are named by their form and the name
// the form gives them. One driver is made per program: a test that needs a fresh program makes
// another after the first has gone.
//
//   program      store, profile, state; main: the main form once made
//   make_main()  the main form, made but neither loaded nor shown (run() does that)
//   open_main()  the main form loaded, shown and active
//   run(form)    the toolkit's run(); ending(); shown(form): its window is open;
//                any_window_visible()
//   ini(section, key); read_windows_file(name); write_windows_file(name, bytes);
//   make_folder(windows path);
//   windows_directory(): as the program's messages name it
//   later(action): runs `action` from the event loop that runs then, unless what it returns has
//                gone by then
//   wait_until_active(form); while_open(form name, user(ui::Form&), open)
//   click(form, name); click_line(form, list name, line, Clicks); type(form, name, text);
//   press(Key, Modifiers) on the control with the focus; click_close_box(form);
//   choose_menu_item(form, name); open_menu(form, name, look): as the user opens it, `look`
//   runs while it is open, then it is closed
//   set_clipboard(text); paste(form, name, Paste): at the end of the box's text
//   answer_message_box(look(const Message&)): the next message box, answered with OK;
//   note_messages(into): every message box answered and its text noted while it lasts;
//   line_break: how a message box's text breaks its lines
//   focus_name(form); focus_marked(form): the window shows where the focus is;
//   checked, enabled, visible, text(form, name); lines, selected_line(form, list name);
//   menu_checked(form, name); menu_shown(); blocked_by_modal(form): a modal window over it
//   takes its input
#include "toolkit/user.h"
#include "toolkit_driver.h"

#include <gtest/gtest.h>
