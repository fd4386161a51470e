#include "profile/profile.h"

#include "platform/error.h"

#include <utility>

namespace profile {
namespace {

constexpr std::string_view not_saved = "RACEFEED.INIに書き込めなかったため、変更は保存されていません。";

// A write of an action that the store refused: it stops the action's steps, and the action with
// them, so that none of its writes reaches the file.
struct RefusedWrite {
    platform::FileResult refusal;
};

std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// What the user can do about a refusal, in the program's words.
std::string advice(const platform::FileResult& refusal) {
    using platform::ErrorNumber;
    const std::string where = "「" + text_of(refusal.where()) + "」";
    switch (refusal.number()) {
    case ErrorNumber::AccessDenied:
        return where + "への書き込み権限が必要です。";
    case ErrorNumber::SharingViolation:
        return "ほかのプログラムがファイルを使用中です。そのプログラムを終了してから、もう一度操作してくださ"
               "い。";
    case ErrorNumber::DiskFull:
        return "ディスクの空き領域を増やしてから、もう一度操作してください。";
    case ErrorNumber::FileNotFound:
    case ErrorNumber::PathNotFound:
        return where + "が見つかりません。";
    case ErrorNumber::FileTooLarge:
        return "ファイルが大きすぎます（64 MB まで）。ファイルを確かめてください。";
    case ErrorNumber::InvalidParameter:
        return "RACEFEED.INIに書き込めない文字（改行など）を含んでいます。";
    default:
        return "もう一度操作してください。";
    }
}

} // namespace

platform::FileResult Profile::transact(const std::function<void()>& steps) const {
    if (m_transaction) {
        steps();
        return {};
    }
    platform::ProfileTransaction transaction(m_store, RACEFEED_INI);
    m_transaction = &transaction;
    // However the steps end, the calls after them are no longer the action's.
    struct Unbind {
        platform::ProfileTransaction*& transaction;
        ~Unbind() { transaction = nullptr; }
    } unbind{m_transaction};
    try {
        return transaction.run(steps);
    } catch (RefusedWrite& refused) {
        return std::move(refused.refusal);
    }
}

bool Profile::act(const std::function<void()>& steps) const {
    const platform::FileResult done = transact(steps);
    if (!done)
        m_show_message(refusal_message(not_saved, done));
    return static_cast<bool>(done);
}

std::string Profile::refusal_message(std::string_view what, const platform::FileResult& refusal) const {
    return std::string(what) + "\rファイル: " + text_of(m_store.host_path(RACEFEED_INI)) +
           "\r理由: " + refusal.reason() + "\r" + advice(refusal);
}

std::string Profile::INI_READ(std::string_view section, std::string_view key) const {
    std::string value = lookup(section, key);
    if (value.empty())
        strict_read_failed();
    return value;
}

void Profile::strict_read_failed() const {
    m_show_message("RACEFEED.INIが正常に読み込めませんでした");
    platform::end_program(platform::EndReason::AfterMessage);
}

std::string Profile::folders_of(std::string_view file) const {
    std::string text;
    for (const std::filesystem::path& folder : m_store.folders_of(file))
        text += (text.empty() ? "" : "\r") + text_of(folder);
    return text;
}

std::string Profile::lookup(std::string_view section, std::string_view key) const {
    return lookup(RACEFEED_INI, section, key);
}

std::string Profile::lookup(std::string_view file, std::string_view section, std::string_view key) const {
    if (m_transaction && file == RACEFEED_INI)
        return m_transaction->get(section, key);
    return m_store.get(file, section, key);
}

void Profile::INI_WRITE(std::string_view section, std::string_view key, std::string_view value) const {
    if (m_transaction) {
        if (platform::FileResult written = m_transaction->write(section, key, value); !written)
            throw RefusedWrite{std::move(written)};
        return;
    }
    if (const platform::FileResult written = m_store.write(RACEFEED_INI, section, key, value); !written)
        m_show_message(refusal_message(not_saved, written));
}

} // namespace profile
