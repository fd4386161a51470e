#pragma once

#include "platform/ui/form.h"

#include <functional>
#include <memory>

namespace platform::ui {

// Where a secondary window lives between openings: touching it creates the form and runs its
// Load; a modal show destroys it once closed, so the next touch is a fresh window.
template <class F> class FormSlot {
public:
    explicit FormSlot(std::function<std::unique_ptr<F>()> make) : m_make(std::move(make)) {}

    F& touch() {
        if (m_form && m_form->closed())
            m_form.reset();
        if (!m_form) {
            m_form = m_make();
            m_form->load();
        }
        return *m_form;
    }

    void show_modal() {
        F& form = touch();
        struct Release {
            std::unique_ptr<F>& form;
            ~Release() { form.reset(); }
        } release{m_form};
        form.toolkit().show_modal(form);
    }

    bool exists() const { return m_form && !m_form->closed(); }

private:
    std::function<std::unique_ptr<F>()> m_make;
    std::unique_ptr<F> m_form;
};

} // namespace platform::ui
