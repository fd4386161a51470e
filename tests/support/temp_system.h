#pragma once

#include "platform/host.h"
#include "support/files.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

enum class DriveKind {
    Fixed,     // always there, with its label
    Removable, // a floppy drive with a disk in it: a: or b:
    NoDisk,    // a drive whose disk is out
};

// A Windows system of the test's own, gone again with the object, and the host over it. On
// Linux: a temporary Wine prefix and a WineHost. On Windows: a temporary Windows directory and a
// WindowsHost over the real system; the folders a test makes on C: and the drives it adds are
// removed at the end (the Windows suite runs under Wine, where C: is the run's temporary prefix
// and drives are its mount manager's). The process starts on C:\ either way.
// Paths are Windows paths in UTF-8 ("C:\DL\競馬").
class TempSystem {
public:
    TempSystem();
    ~TempSystem();
    TempSystem(const TempSystem&) = delete;
    TempSystem& operator=(const TempSystem&) = delete;

    platform::Host& host();
    const platform::Host& host() const;

    std::filesystem::path windows_directory() const;
    // Files in the Windows directory, their bytes as given (code page 932).
    void write_windows_file(std::string_view name, std::string_view bytes) const;
    std::string read_windows_file(std::string_view name) const;
    bool windows_file_exists(std::string_view name) const;
    void remove_windows_file(std::string_view name) const;
    // The names in the Windows directory, sorted.
    std::vector<std::string> windows_directory_entries() const;

    // The path of this machine that a full Windows path names.
    std::filesystem::path host_path(std::string_view windows_path) const;
    void make_folders(const std::vector<std::string>& windows_paths) const;
    void write_file(std::string_view windows_path, std::string_view bytes) const;
    // A file or folder with everything in it.
    void remove(std::string_view windows_path) const;
    // Hidden from folder lists: by its name starting with a dot on a Wine prefix, by its
    // attribute on Windows.
    void hide(std::string_view windows_path) const;

    // Whether this system can add and remove drives (always, but on Windows outside Wine).
    bool can_make_drives() const;
    // A drive whose root is a fresh folder of this object's; the label is set before the drive
    // is added (a drive's label is read when it appears).
    void add_drive(char letter, DriveKind kind, std::string_view label = {});
    void remove_drive(char letter);
    // The drives the drive tests know: a: a floppy drive with a disk labelled "FLOPPY", d: a fixed
    // drive labelled "競馬データ", e: a drive with no disk.
    void add_floppy_labelled_and_empty_drives();
    // Only a Wine prefix can lose its c: drive.
    static constexpr bool can_remove_drive_c =
#ifdef _WIN32
        false;
#else
        true;
#endif
    // The drives the system already had when this object was made, c: left out (Wine's z:).
    const std::vector<char>& other_drives() const;

    // The process's current folder, set through the host.
    void set_current_folder(std::string_view windows_path);

#ifndef _WIN32
    // The Wine prefix itself.
    const std::filesystem::path& wine_prefix() const;
#endif

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// "c: [LABEL]", "d:": the text without the entries of other_drives().
std::vector<std::string> own_drive_entries(const TempSystem& system, const std::vector<std::string>& entries);

} // namespace test_support
