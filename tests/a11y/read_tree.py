"""Reads RACEFEED's windows over the accessibility bus, as a screen reader does, and checks the
names and roles of the main window and of the course editor, which it opens and cancels through
the buttons' actions. Exits non-zero, saying what differs, when anything is not as expected."""

import re
import sys
import time

import pyatspi

TIMEOUT = 20
COURSES = ["札幌", "函館", "福島", "新潟", "東京", "中山", "中京", "京都", "阪神", "小倉", "一括"]
# A name that a control has inside the program, never what a user reads.
INTERNAL_NAME = re.compile(r"^(CMD_|CHK2_|TXT2_|LBL2_|TXT_|List1$|Dir1$|Drive1$|Check\d|Command1|Frame\d|Label\d)")

failures = []


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree may change while it is read
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL: no {what} within {TIMEOUT} s")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "RACEFEED" and app.childCount > 0:
            return app
    return None


def window(app, role, name):
    for child in app:
        if child is not None and child.getRoleName() == role and child.name == name:
            return child
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def read(node):
    """(role, name) of every control under a window, the menus left out."""
    seen = []
    for child in descendants(node):
        if child.getRoleName() in ("menu bar", "menu item", "popup menu", "menu"):
            continue
        seen.append((child.getRoleName(), child.name))
    return seen


def expect_present(seen, expected, where):
    for role_and_name in expected:
        if role_and_name not in seen:
            failures.append(f"{where}: no {role_and_name[0]} named {role_and_name[1]!r}")


def expect_no_internal_names(seen, where):
    for role, name in seen:
        if INTERNAL_NAME.match(name):
            failures.append(f"{where}: {role} read by its internal name {name!r}")


def press(node, where, name):
    for child in descendants(node):
        if child.getRoleName() == "push button" and child.name == name:
            action = child.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    action.doAction(i)
                    return
    sys.exit(f"FAIL: {where}: no push button {name!r} with a Press action")


def main():
    app = wait_for("application RACEFEED on the accessibility bus", application)
    main_window = wait_for("frame RACEFEED", lambda: window(app, "frame", "RACEFEED"))
    seen = read(main_window)
    expected = [("panel", "予約設定"), ("panel", "予約状況"), ("panel", "接続方法"), ("list", "予約状況"),
                ("check box", "ﾀﾞｳﾝﾛｰﾄﾞは行わない（接続のみ）"), ("push button", "ＪＲＡ－ＶＡＮへ接続する"),
                ("push button", "騎手･調教師･特別登録馬")]
    expected += [("push button", kind) for kind in
                 ["出馬表", "成績", "競走馬", "票数", "出馬表概要", "競走馬＋出馬表", "成績＋票数"]]
    expect_present(seen, expected, "main window")
    expect_no_internal_names(seen, "main window")
    print("main window: frame 'RACEFEED'")
    for role, name in seen:
        print(f"  {role}: {name}")

    press(main_window, "main window", "出馬表")
    editor = wait_for("dialog ダウンロード予約設定", lambda: window(app, "dialog", "ダウンロード予約設定"))
    seen = read(editor)
    expected = [("push button", "ＯＫ"), ("push button", "キャンセル"), ("label", "最新"), ("label", "１前"),
                ("label", "日付指定")]
    for course in COURSES:
        expected += [("check box", f"{course} {column}") for column in ["最新", "１前", "日付指定"]]
        expected += [("text", f"{course} {unit}") for unit in ["年", "月", "日以降", "日分"]]
        expected.append(("label", course))
    expect_present(seen, expected, "course editor")
    expect_no_internal_names(seen, "course editor")
    if not any(name == "出馬表" for role, name in seen):
        failures.append("course editor: its title is not read as 出馬表")
    print(f"course editor: dialog 'ダウンロード予約設定', {len(seen)} controls read")

    press(editor, "course editor", "キャンセル")
    wait_for("course editor to close",
             lambda: True if window(app, "dialog", "ダウンロード予約設定") is None else None)

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()
