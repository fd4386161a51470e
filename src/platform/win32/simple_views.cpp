#include "platform/win32/control_view.h"
#include "platform/win32/form_window.h"
#include "platform/win32/look.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_toolkit.h"

#include <commctrl.h>

#include <algorithm>

namespace platform::win32 {

namespace {

// A push button: a click or Space clicks it (Return is the form's, FormWindow::translate_keys).
class ButtonView : public ControlView {
public:
    ButtonView(FormWindow& window, ui::Button& button)
        : ControlView(window, button, WC_BUTTONW, BS_PUSHBUTTON, 0, to_wide(button.caption())),
          m_button(button) {}

    void update(ui::Property property) override {
        if (property == ui::Property::Caption)
            show_text(to_wide(m_button.caption()));
        ControlView::update(property);
    }

    void command(WORD code) override {
        if (code == BN_CLICKED)
            window().deliver([this] { m_button.click(); });
    }

private:
    ui::Button& m_button;
};

// A check box that never ticks itself: a click asks the control, and the tick follows the
// control's value.
class CheckBoxView : public ControlView {
public:
    CheckBoxView(FormWindow& window, ui::CheckBox& box)
        : ControlView(window, box, WC_BUTTONW, BS_CHECKBOX, 0, to_wide(box.caption())), m_box(box) {}

    void update(ui::Property property) override {
        if (property == ui::Property::Caption)
            show_text(to_wide(m_box.caption()));
        else if (property == ui::Property::Value)
            show_value();
        ControlView::update(property);
    }

    void command(WORD code) override {
        if (code != BN_CLICKED)
            return;
        window().deliver([this] { m_box.click(); });
        if (window().form())
            show_value();
    }

    // A box without a caption has no text for the system's focus mark to go round: it gets a
    // mark round the whole box, so that the keyboard's place is as plain as on any other box.
    bool intercept(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        if (!m_box.caption().empty())
            return false;
        if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
            InvalidateRect(handle(), nullptr, TRUE);
            return false;
        }
        if (message != WM_PAINT)
            return false;
        result = call_native(message, wparam, lparam);
        if (GetFocus() == handle()) {
            HDC dc = GetDC(handle());
            RECT mark{};
            GetClientRect(handle(), &mark);
            DrawFocusRect(dc, &mark);
            ReleaseDC(handle(), dc);
        }
        return true;
    }

private:
    void show_value() {
        SendMessageW(handle(), BM_SETCHECK, m_box.value() == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    ui::CheckBox& m_box;
};

// A frame: the group box's etched rectangle with the caption on its top line. The controls in
// it are the form window's children too, placed by the frame's place, so that their
// notifications reach the form; the frame lies under them and fills its inside with the form's
// background, which the form does not paint under its controls.
class FrameView : public ControlView {
public:
    FrameView(FormWindow& window, ui::Frame& frame)
        : ControlView(window, frame, WC_BUTTONW, BS_GROUPBOX, 0, to_wide(frame.caption())), m_frame(frame) {}

    bool intercept(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
        if (message != WM_ERASEBKGND)
            return false;
        RECT inside{};
        GetClientRect(handle(), &inside);
        FillRect(reinterpret_cast<HDC>(wparam), &inside, window().background_brush());
        result = 1;
        return true;
    }

    void update(ui::Property property) override {
        if (property == ui::Property::Caption)
            show_text(to_wide(m_frame.caption()));
        ControlView::update(property);
    }

private:
    ui::Frame& m_frame;
};

DWORD label_style(const ui::Label& label) {
    // Plain text: an "&" is shown, not taken as an access key.
    return SS_NOPREFIX | (label.sizing() == ui::LabelSize::FitsText ? SS_LEFTNOWORDWRAP : SS_LEFT);
}

class LabelView : public ControlView {
public:
    LabelView(FormWindow& window, ui::Label& label)
        : ControlView(window, label, WC_STATICW, label_style(label),
                      label.border() == ui::Border::FixedSingle ? WS_EX_STATICEDGE : 0,
                      to_display_text(label.caption())),
          m_label(label) {}

    void update(ui::Property property) override {
        if (property == ui::Property::Caption) {
            show_text(to_display_text(m_label.caption()));
            apply_place();
        }
        ControlView::update(property);
    }

    HBRUSH colours(HDC dc, UINT message) override {
        HBRUSH brush = ControlView::colours(dc, message);
        if (m_label.background() == ui::Background::Transparent)
            SetBkMode(dc, TRANSPARENT);
        return brush;
    }

protected:
    void apply_place() override {
        if (m_label.sizing() == ui::LabelSize::Fixed) {
            ControlView::apply_place();
            return;
        }
        // As wide and high as its text in its font at this DPI.
        const RECT place = window().client_place(m_label);
        const std::wstring text = to_display_text(m_label.caption());
        RECT measured{0, 0, 0, 0};
        HDC dc = GetDC(handle());
        HGDIOBJ old = SelectObject(dc, window().toolkit().resources().font(m_label.font(), window().dpi()));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(handle(), dc);
        place_at(place.left, place.top, measured.right, measured.bottom);
    }

private:
    ui::Label& m_label;
};

// The image control: the program icon, the only picture the windows show, drawn for the
// control's size at this DPI on the form's background.
class ImageView : public ControlView {
public:
    ImageView(FormWindow& window, ui::Image& image)
        : ControlView(window, image, WC_STATICW, SS_OWNERDRAW, 0, L"RACEFEED") {}

    void draw(const DRAWITEMSTRUCT& item) override {
        FillRect(item.hDC, &item.rcItem, window().background_brush());
        const int width = item.rcItem.right - item.rcItem.left;
        const int height = item.rcItem.bottom - item.rcItem.top;
        const int size = std::min(width, height);
        HICON icon = window().toolkit().resources().program_icon(size);
        DrawIconEx(item.hDC, item.rcItem.left + (width - size) / 2, item.rcItem.top + (height - size) / 2,
                   icon, size, size, 0, nullptr, DI_NORMAL);
    }
};

} // namespace

std::unique_ptr<ControlView> make_button_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<ButtonView>(window, static_cast<ui::Button&>(control));
}

std::unique_ptr<ControlView> make_check_box_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<CheckBoxView>(window, static_cast<ui::CheckBox&>(control));
}

std::unique_ptr<ControlView> make_frame_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<FrameView>(window, static_cast<ui::Frame&>(control));
}

std::unique_ptr<ControlView> make_label_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<LabelView>(window, static_cast<ui::Label&>(control));
}

std::unique_ptr<ControlView> make_image_view(FormWindow& window, ui::Control& control) {
    return std::make_unique<ImageView>(window, static_cast<ui::Image&>(control));
}

} // namespace platform::win32
