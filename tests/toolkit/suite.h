#pragma once

// The tests that every toolkit passes alike, written once as typed tests over a driver and
// compiled into each build's toolkit tests with that build's driver: "toolkit_driver.h" is the
// build's own (tests/qt for the Qt toolkit, tests/win32 for the Win32 one) and names it `Driver`.
//
// A driver is the program's composition over its toolkit and a temporary Windows system of the
// test's own, whose terminal profile names C:\DL (with a folder HYO in it) (ProgramDriver), and
// what a user does to the windows and sees on them, through the toolkit's own input: clicks and
// keys that reach the native widgets, never the forms' methods. Controls are named by their form
// and the name the form gives them. One driver is made per program: a test that needs a fresh
// program makes another after the first has gone.
//
// The program and its windows
//   store, profile, state; main, main_window: the main form and its window once made
//   make_main(): made, neither loaded nor shown (run() does both); open_main(): loaded, shown,
//   active; run(form); ending(); shown(form): its window is open; window_shown(form name);
//   any_window_visible(); wait_until_active(form)
//   ini(section, key); read_windows_file(name); write_windows_file(name, bytes);
//   make_folder(windows path); windows_directory(): as the program's messages name it
// Taking turns with the event loop
//   later(action): `action` from the event loop that runs then, unless what it returns has gone
//   while_open(form name, user(native window), open): `user` on the modal window that `open`
//   shows, then closes it if still open
// What a user does
//   click(form, name); click_line(form, list, line, Clicks); type(form, name, text);
//   press(Key, Modifiers) on the control with the focus; click_close_box(form);
//   turn_wheel_down(form, name); choose_menu_item(form, item); open_menu(form, menu, look):
//   opened as the user opens it, `look` while it is open, then closed; set_clipboard(text);
//   paste(form, name, Paste, text) at the end of the box's text
//   answer_message_box(look(Message)): the next message box, answered with OK;
//   note_messages(into): every message box answered and its text noted while it lasts
// What a user sees
//   line_break: how a message box breaks its lines; caption(form); client_size(form);
//   place_in_client(form, name); focus_name(form); focus_marked(form): the window shows where
//   the focus is; checked, enabled, visible, text(form, name); lines, selected_line(form, list);
//   overflows, scrolled(form, box of lines); menu_checked(form, item); menu_shown();
//   blocked_by_modal(form): a modal window over it takes its input
#include "toolkit/user.h"
#include "toolkit_driver.h"

#include <gtest/gtest.h>
