#include "reservation/frm_yoyaku.h"

#include "platform/text.h"
#include "platform/ui/form_slot.h"
#include "profile/reservation_code.h"
#include "reservation/date_range.h"
#include "reservation/title_box.h"
#include "window_helpers/frm_center.h"
#include "window_helpers/message.h"

#include <memory>
#include <optional>
#include <utility>

namespace reservation {

using namespace platform::ui;
using profile::Flag;

namespace {

FormDesign editor_design() {
    return {.name = "FRM_YOYAKU",
            .caption = "ダウンロード予約設定",
            .client = {5850, 4815},
            .buttons = TitleButtons::None,
            .shows_icon = true,
            .font = {},
            .back_colour = std::nullopt};
}

// The top of each course's row, in course order.
constexpr std::array<int, profile::courses.size()> row_tops{810,  1125, 1440, 1755, 2070, 2385,
                                                            2700, 3015, 3330, 3645, 3960};
// Labels sit a little lower than the boxes beside them, so that their text lines up.
constexpr int label_drop = 45;
constexpr int label_height = 255;
// Over the columns of the three boxes.
constexpr std::array<std::string_view, 3> column_headings{"最新", "１前", "日付指定"};

std::string control_name(std::string_view prefix, const profile::Course& course, int index) {
    return array_name(std::string(prefix) + std::string(course.suffix), index);
}

template <std::size_t... I>
std::array<Label, sizeof...(I)> make_row_headings(Form& form, std::index_sequence<I...>) {
    return {
        {Label(form, array_name("Label1", 22 + static_cast<int>(I)), std::string(profile::courses[I].label),
               {135, row_tops[I] + label_drop, 600, label_height})...}};
}

template <std::size_t... I>
std::array<CourseRow, sizeof...(I)> make_rows(Form& form, std::index_sequence<I...>) {
    return {{CourseRow(form, profile::courses[I], row_tops[I])...}};
}

int box_value(std::string_view code, Flag flag) {
    return profile::reserved(code, flag) ? 1 : 0;
}

// Setting box 2 fires its Click, so the fields appear as after a user's click. The fields are
// filled only from a whole code whose date flag is set; a field that the box would refuse
// (only a hand-edited code holds one) stays empty rather than bring non-digits into it.
void show_code(CourseRow& row, std::string_view code) {
    row.CHK2[0].set_value(box_value(code, Flag::Latest));
    row.CHK2[1].set_value(box_value(code, Flag::Previous));
    row.CHK2[2].set_value(box_value(code, Flag::DateRange));
    if (!profile::reserved(code, Flag::DateRange) ||
        platform::code_point_count(code) < profile::reset_code.size())
        return;
    for (int i = 0; i < static_cast<int>(row.TXT2.size()); ++i) {
        TextBox& box = row.TXT2[static_cast<std::size_t>(i)];
        const std::string text = profile::field(code, i);
        if (box.accepts(text))
            box.set_text(text);
    }
}

} // namespace

CourseRow::CourseRow(Form& form, const profile::Course& of, int top)
    : course(of), CHK2{{
                      {form, control_name("CHK2_", of, 0), "", {810, top, 195, 285}},
                      {form, control_name("CHK2_", of, 1), "", {1305, top, 195, 285}},
                      {form, control_name("CHK2_", of, 2), "", {1980, top, 195, 285}},
                  }},
      TXT2{{
          {form, control_name("TXT2_", of, 0), {2385, top, 330, 270}},
          {form, control_name("TXT2_", of, 1), {3105, top, 330, 270}},
          {form, control_name("TXT2_", of, 2), {3825, top, 330, 270}},
          {form, control_name("TXT2_", of, 3), {4905, top, 330, 270}},
      }},
      LBL2{{
          {form, control_name("LBL2_", of, 0), "年", {2835, top + label_drop, 255, label_height}},
          {form, control_name("LBL2_", of, 1), "月", {3555, top + label_drop, 255, label_height}},
          {form, control_name("LBL2_", of, 2), "日以降", {4275, top + label_drop, 600, label_height}},
          {form, control_name("LBL2_", of, 3), "日分", {5310, top + label_drop, 480, label_height}},
      }} {
    for (auto& box : CHK2)
        box.set_font({"ＭＳ Ｐゴシック", 9, FontWeight::Normal});
    for (auto& field : TXT2) {
        field.set_alignment(Alignment::Centre);
        field.set_max_length(2);
        field.set_allowed(AllowedText::Digits);
        field.set_pointer(MousePointer::IBeam);
        field.set_visible(false);
    }
    for (auto& label : LBL2)
        label.set_visible(false);
    // Read as a sighted user reads them: the row's course, then the box's column or the field's unit.
    const std::string course_label(of.label);
    for (std::size_t i = 0; i < CHK2.size(); ++i)
        CHK2[i].set_accessible_name(course_label + " " + std::string(column_headings[i]));
    for (std::size_t i = 0; i < TXT2.size(); ++i)
        TXT2[i].set_accessible_name(course_label + " " + LBL2[i].caption());
}

FRM_YOYAKU::FRM_YOYAKU(Toolkit& toolkit, const profile::Profile& profile, const profile::ProgramState& state)
    : Form(toolkit, editor_design()), TXT_TITLE(*this, "TXT_TITLE", {1170, 90, 3480, 360}),
      Label2{{
          {*this, array_name("Label2", 4), std::string(column_headings[0]), {735, 540, 480, label_height}},
          {*this, array_name("Label2", 5), std::string(column_headings[1]), {1245, 540, 480, label_height}},
          {*this, array_name("Label2", 6), std::string(column_headings[2]), {1740, 540, 960, label_height}},
      }},
      Label1(make_row_headings(*this, std::make_index_sequence<profile::courses.size()>{})),
      rows(make_rows(*this, std::make_index_sequence<profile::courses.size()>{})),
      Command1{{
          {*this, array_name("Command1", 0), "ＯＫ", {3285, 4320, 1140, 375}},
          {*this, array_name("Command1", 1), "キャンセル", {4500, 4320, 1140, 375}},
      }},
      m_profile(profile), m_state(state) {
    make_title_box(TXT_TITLE);
    set_cancel_button(Command1[1]);

    for (auto& row : rows) {
        for (int i = 0; i < static_cast<int>(row.CHK2.size()); ++i)
            row.CHK2[static_cast<std::size_t>(i)].on_click = [&row, i] { CHK2_Click(row, i); };
        for (int i = 0; i < static_cast<int>(row.TXT2.size()); ++i)
            row.TXT2[static_cast<std::size_t>(i)].on_key_press = [i](int& key_code) {
                TXT2_KeyPress(i, key_code);
            };
    }
    for (int i = 0; i < static_cast<int>(Command1.size()); ++i)
        Command1[static_cast<std::size_t>(i)].on_click = [this, i] { Command1_Click(i); };
}

void FRM_YOYAKU::on_load() {
    set_pointer(MousePointer::Hourglass);
    window_helpers::FRM_CENTER(*this);
    set_pointer(MousePointer::Default);
}

void FRM_YOYAKU::CHK2_Click(CourseRow& row, int index) {
    if (index != 2)
        return;
    // Hiding keeps the fields' text: it is written with the code all the same.
    const bool shown = row.CHK2[2].value() == 1;
    for (auto& field : row.TXT2)
        field.set_visible(shown);
    for (auto& label : row.LBL2)
        label.set_visible(shown);
}

void FRM_YOYAKU::TXT2_KeyPress(int, int& key_code) {
    constexpr int backspace = 8;
    if (key_code != backspace && (key_code < '0' || key_code > '9'))
        key_code = 0;
}

void FRM_YOYAKU::Command1_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    if (!check_date_ranges())
        return;
    set_pointer(MousePointer::Hourglass);
    // One action: all eleven codes reach the file in one replace, or none (and then its message).
    // Either way the editor closes, and the list shows what the file holds.
    m_profile.act([this] { write_codes(); });
    close();
}

bool FRM_YOYAKU::check_date_ranges() {
    for (auto& row : rows) {
        if (row.CHK2[2].value() != 1)
            continue;
        const DateRangeFault fault =
            check_date_range(row.TXT2[0].text(), row.TXT2[1].text(), row.TXT2[2].text(), row.TXT2[3].text());
        if (fault == DateRangeFault::Date) {
            window_helpers::show_message(toolkit(), "正しい日付を入力してください");
            row.TXT2[0].set_focus();
            return false;
        }
        if (fault == DateRangeFault::Days) {
            window_helpers::show_message(toolkit(), "正しい日数を入力してください");
            row.TXT2[3].set_focus();
            return false;
        }
    }
    return true;
}

void FRM_YOYAKU::write_codes() {
    for (const auto& row : rows) {
        const std::string code = profile::encode_reservation({.latest = row.CHK2[0].value() == 1,
                                                              .previous = row.CHK2[1].value() == 1,
                                                              .date_range = row.CHK2[2].value() == 1,
                                                              .year = row.TXT2[0].text(),
                                                              .month = row.TXT2[1].text(),
                                                              .day = row.TXT2[2].text(),
                                                              .days = row.TXT2[3].text()});
        m_profile.INI_WRITE(m_state.CUR_NAME, row.course.label, code);
    }
}

void open_course_editor(Toolkit& toolkit, const profile::Profile& profile, profile::ProgramState& state,
                        int kind_index) {
    state.CUR_NAME = std::string(profile::reservable_kinds[static_cast<std::size_t>(kind_index)].label);
    FormSlot<FRM_YOYAKU> slot([&] { return std::make_unique<FRM_YOYAKU>(toolkit, profile, state); });
    FRM_YOYAKU& editor = slot.touch();
    editor.TXT_TITLE.set_text(state.CUR_NAME);
    // The eleven codes as the file held them at one moment: one read.
    profile.transact([&] {
        for (auto& row : editor.rows)
            show_code(row, profile.INI_READ(state.CUR_NAME, row.course.label));
    });
    slot.show_modal();
}

} // namespace reservation
