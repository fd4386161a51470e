#include "platform/wine/file_error.h"

#include <cerrno>
#include <string>

namespace platform::wine {
namespace {

struct Meaning {
    ErrorNumber number;
    const char* text;
};

Meaning meaning_of(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return {ErrorNumber::AccessDenied, "アクセスが拒否されました"};
    case EROFS:
        return {ErrorNumber::AccessDenied, "読み取り専用のファイル システムです"};
    case EISDIR:
        return {ErrorNumber::AccessDenied, "ファイルではなくフォルダです"};
    case ENOSPC:
        return {ErrorNumber::DiskFull, "ディスクに十分な空き領域がありません"};
    case EDQUOT:
        return {ErrorNumber::DiskFull, "ディスクの使用量が上限に達しています"};
    case ENOENT:
    case ENOTDIR:
        return {ErrorNumber::PathNotFound, "指定されたパスが見つかりません"};
    case EFBIG:
        return {ErrorNumber::FileTooLarge, "ファイルが大きすぎます"};
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return {ErrorNumber::SharingViolation, "ファイルはほかのプログラムが使用中です"};
    case ENAMETOOLONG:
        return {ErrorNumber::InvalidName, "ファイル名かパスが長すぎます"};
    case ELOOP:
        return {ErrorNumber::InvalidName, "シンボリックリンクが多すぎるか、循環しています"};
    case EINVAL:
        return {ErrorNumber::InvalidParameter, "引数が正しくありません"};
    case EIO:
        return {ErrorNumber::WriteFault, "入出力エラーが発生しました"};
    case EMFILE:
    case ENFILE:
        return {ErrorNumber::WriteFault, "開いているファイルが多すぎます"};
    case ENOMEM:
        return {ErrorNumber::WriteFault, "メモリが足りません"};
    default:
        return {ErrorNumber::WriteFault, "システムがファイルの操作を拒否しました"};
    }
}

// Windows' own words for the numbers the file side gives itself.
const char* text_of(ErrorNumber number) {
    switch (number) {
    case ErrorNumber::AccessDenied:
        return "アクセスが拒否されました";
    case ErrorNumber::SharingViolation:
        return "別のプロセスがファイルを使用中のため、アクセスできません";
    case ErrorNumber::FileNotFound:
        return "指定されたファイルが見つかりません";
    case ErrorNumber::PathNotFound:
        return "指定されたパスが見つかりません";
    case ErrorNumber::InvalidParameter:
        return "パラメーターが間違っています";
    case ErrorNumber::DiskFull:
        return "ディスクに十分な空き領域がありません";
    case ErrorNumber::InvalidName:
        return "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています";
    case ErrorNumber::FileTooLarge:
        return "ファイル サイズが制限を超えているため、保存できません";
    default:
        return "書き込みに失敗しました";
    }
}

} // namespace

FileResult file_error(int error, const std::filesystem::path& where) {
    const Meaning meaning = meaning_of(error);
    return FileResult::refused(
        meaning.number, std::string(meaning.text) + "（エラー番号 " + std::to_string(error) + "）。", where);
}

FileResult file_error(ErrorNumber number, const std::filesystem::path& where) {
    return FileResult::refused(number, std::string(text_of(number)) + "。", where);
}

} // namespace platform::wine
