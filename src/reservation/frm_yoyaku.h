#pragma once

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"
#include "profile/profile.h"
#include "profile/state.h"
#include "profile/tables.h"

#include <array>

namespace reservation {

// The controls of one course in the course editor, named after the course's suffix
// ("CHK2_TOK(2)"): the boxes latest, previous and date range, the fields year, month, day and
// number of days, and the labels after the fields. It holds no behaviour; the editor does.
struct CourseRow {
    CourseRow(platform::ui::Form& form, const profile::Course& course, int top);

    profile::Course course;
    std::array<platform::ui::CheckBox, 3> CHK2;
    std::array<platform::ui::TextBox, 4> TXT2;
    std::array<platform::ui::Label, 4> LBL2;
};

// The course reservation editor: one row per course for the data kind named by CUR_NAME. Its
// date-range box shows the row's fields, its fields take two digits, and OK checks the ticked
// date ranges and writes all eleven codes to section CUR_NAME. It does not read the profile:
// open_course_editor fills it before showing it.
class FRM_YOYAKU : public platform::ui::Form {
public:
    FRM_YOYAKU(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
               const profile::ProgramState& state);

    platform::ui::TextBox TXT_TITLE;
    // Label2(4) .. Label2(6): the column headings.
    std::array<platform::ui::Label, 3> Label2;
    // Label1(22) .. Label1(32): the row headings, in course order.
    std::array<platform::ui::Label, profile::courses.size()> Label1;
    // In course order, SAP .. ALL.
    std::array<CourseRow, profile::courses.size()> rows;
    std::array<platform::ui::Button, 2> Command1;

protected:
    void on_load() override;

private:
    static void CHK2_Click(CourseRow& row, int index);
    static void TXT2_KeyPress(int index, int& key_code);
    void Command1_Click(int index);
    bool check_date_ranges();
    void write_codes();

    const profile::Profile& m_profile;
    const profile::ProgramState& m_state;
};

// Opens the editor for data kind `kind_index` (0-6) and returns once it is closed: CUR_NAME
// becomes the kind's label, the editor is filled from the kind's eleven codes and shown
// modally. A missing code ends the program (platform::ProgramEnd) before the editor shows.
void open_course_editor(platform::ui::Toolkit& toolkit, const profile::Profile& profile,
                        profile::ProgramState& state, int kind_index);

} // namespace reservation
