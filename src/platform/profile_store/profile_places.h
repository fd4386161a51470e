#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where one profile file lives.
struct ProfilePlace {
    // The real file's folder: the Windows directory.
    std::filesystem::path folder;
    // Where the file is seen as a program that Windows virtualizes sees it: the folder of the
    // user's VirtualStore that holds Windows' copy of it. Once the copy exists, it is read and
    // written in the real file's place; a write that the real file refuses for want of access
    // first makes it (its folders, then the real file's bytes), as Windows makes it.
    std::optional<std::filesystem::path> copy_folder;
};

// Where the profile store finds each file, named by its bare name: the host's answer, handed to
// the store, which applies it to every read and write. It looks at no file itself.
class ProfilePlaces {
public:
    virtual ~ProfilePlaces() = default;
    // Kept by the object, so that the store's every read asks for it at no cost.
    virtual const ProfilePlace& place(std::string_view file) const = 0;
    // Every folder a file may live in: where the store removes what killed writers left.
    virtual std::vector<std::filesystem::path> folders() const = 0;
};

// Every file in one folder and nowhere else: the Windows directory where Windows virtualizes
// none of this user's programs (always under Wine), or a test's folder.
class FolderPlaces final : public ProfilePlaces {
public:
    explicit FolderPlaces(std::filesystem::path folder) : m_place{std::move(folder), std::nullopt} {}

    const ProfilePlace& place(std::string_view) const override { return m_place; }
    std::vector<std::filesystem::path> folders() const override { return {m_place.folder}; }

private:
    ProfilePlace m_place;
};

// The files of the Windows directory as the terminal sees them, where Windows virtualizes this
// user's legacy programs (a VirtualStore is given). The terminal's own profile is seen as such a
// program sees it, since it is read before anything tells which terminal there is (it names
// the terminal's program); every other file as the terminal itself sees it: through the
// VirtualStore when Windows virtualizes the terminal, as the real file when it does not.
class TerminalPlaces final : public ProfilePlaces {
public:
    enum class Terminal { Virtualized, NotVirtualized };

    TerminalPlaces(std::filesystem::path windows_directory, std::filesystem::path virtual_store,
                   std::string terminal_profile, Terminal terminal);

    const ProfilePlace& place(std::string_view file) const override;
    std::vector<std::filesystem::path> folders() const override;

private:
    ProfilePlace m_through_copy;
    ProfilePlace m_real_only;
    std::string m_terminal_profile;
    Terminal m_terminal;
};

} // namespace platform
