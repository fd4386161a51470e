#include "platform/wine/wine_32bit.h"

#include "platform/wine/file_names.h"

#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::wine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view wine32_packages =
    "sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32:i386";

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The library folders of the Wine that `wine` belongs to: those that hold Windows libraries
// for a machine.
std::vector<fs::path> library_folders(const fs::path& wine) {
    std::error_code error;
    const fs::path program = fs::canonical(wine, error);
    std::vector<fs::path> folders;
    if (error)
        return folders;
    const auto consider = [&folders](const fs::path& folder) {
        if (is_folder(folder / "i386-windows") || is_folder(folder / "x86_64-windows"))
            folders.push_back(folder);
    };
    for (const fs::path& above :
         {program.parent_path().parent_path(), program.parent_path().parent_path().parent_path()}) {
        for (fs::directory_iterator lib(above, error), end; !error && lib != end; lib.increment(error)) {
            if (!lib->path().filename().string().starts_with("lib") || !is_folder(lib->path()))
                continue;
            consider(lib->path() / "wine");
            std::error_code inner;
            for (fs::directory_iterator arch(lib->path(), inner); !inner && arch != end;
                 arch.increment(inner))
                consider(arch->path() / "wine");
        }
        error.clear();
    }
    return folders;
}

// std::nullopt when nothing is known of the Wine's layout.
std::optional<bool> wine_runs_32bit(const fs::path& wine) {
    const std::vector<fs::path> folders = library_folders(wine);
    if (folders.empty())
        return std::nullopt;
    for (const fs::path& folder : folders) {
        if (is_file(folder / "i386-windows" / "ntdll.dll"))
            return true;
    }
    return false;
}

// A path below the prefix, each name found ignoring case as Wine finds it.
fs::path entry_path(const fs::path& prefix, std::initializer_list<std::string_view> names) {
    fs::path path = prefix;
    for (const std::string_view name : names)
        path /= find_entry(path, name).value_or(std::string(name));
    return path;
}

// A 64-bit prefix whose 32-bit system folder has no kernel32.dll.
bool prefix_lacks_32bit(const fs::path& prefix) {
    std::ifstream registry(prefix / "system.reg", std::ios::binary);
    std::string head(512, '\0');
    registry.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(registry.gcount()));
    if (head.find("\n#arch=win64") == std::string::npos)
        return false;
    return !is_file(entry_path(prefix, {"drive_c", "windows", "syswow64", "kernel32.dll"}));
}

} // namespace

std::optional<std::string> why_32bit_cannot_run(std::string_view program, const fs::path& wine,
                                                const fs::path& prefix) {
    const bool wine_lacks = wine_runs_32bit(wine) == false;
    const bool prefix_lacks = prefix_lacks_32bit(prefix);
    if (!wine_lacks && !prefix_lacks)
        return std::nullopt;
    const std::string is_32bit = std::string(program) + " は 32 ビットの Windows のプログラムです。";
    const std::string remake = "新しいプレフィックスを作ってプログラムを入れ直してください（古いプレフィック"
                               "スは名前を変えて残せます）";
    if (wine_lacks) {
        std::string text = is_32bit + "この Wine（" + wine.string() +
                           "）には 32 ビットのプログラムを動かす部分がありません。Debian では " +
                           std::string(wine32_packages) + " で入れてください";
        if (prefix_lacks)
            text += "。プレフィックス " + prefix.string() +
                    " もその部分なしで作られているので、入れたあとで" + remake;
        return text;
    }
    return is_32bit + "プレフィックス " + prefix.string() +
           " は 32 ビットのプログラムを動かす部分（drive_c/windows/syswow64）なしで作られているため、"
           "動かせません。Wine の 32 ビットの部分（Debian では wine32）を入れたあとで" +
           remake;
}

} // namespace platform::wine
