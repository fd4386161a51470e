#include "platform/wine/profile_attributes.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::wine {
namespace {

constexpr std::string_view access_acl = "system.posix_acl_access";

// The names of a file's extended attributes; std::nullopt when they cannot be listed.
std::optional<std::vector<std::string>> attribute_names(int file) {
    std::string names;
    while (true) {
        const ssize_t length = ::flistxattr(file, nullptr, 0);
        if (length < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        names.resize(static_cast<std::size_t>(length));
        const ssize_t listed = ::flistxattr(file, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        if (errno != ERANGE) // the list grew meanwhile: ask again
            return std::nullopt;
    }
    std::vector<std::string> list;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        list.push_back(names.substr(at, end - at));
        at = end == std::string::npos ? names.size() : end + 1;
    }
    return list;
}

std::optional<std::string> attribute_value(int file, const std::string& name) {
    std::string value;
    while (true) {
        const ssize_t length = ::fgetxattr(file, name.c_str(), nullptr, 0);
        if (length < 0)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(length));
        const ssize_t read = ::fgetxattr(file, name.c_str(), value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Makes the new file's extended attributes those of the old one: what a default ACL of the
// folder gave the new file goes, what the old file had comes. false when any could not be.
bool copy_attributes(int old_file, int new_file, bool& has_access_acl) {
    const auto old_names = attribute_names(old_file);
    const auto new_names = attribute_names(new_file);
    if (!old_names || !new_names)
        return false;
    bool copied = true;
    for (const std::string& name : *new_names)
        if (std::find(old_names->begin(), old_names->end(), name) == old_names->end())
            copied = ::fremovexattr(new_file, name.c_str()) == 0 && copied;
    for (const std::string& name : *old_names) {
        has_access_acl = has_access_acl || name == access_acl;
        const auto value = attribute_value(old_file, name);
        if (!value) {
            copied = false;
            continue;
        }
        // A value the new file has already (a security label) is not set again, which could need a privilege.
        if (attribute_value(new_file, name) != value)
            copied = ::fsetxattr(new_file, name.c_str(), value->data(), value->size(), 0) == 0 && copied;
    }
    return copied;
}

} // namespace

Replacement give_attributes(int old_file, const struct stat& old_status, int new_file) {
    bool owner_kept = true;
    bool others_kept = true;
    struct stat status {};
    if (::fstat(new_file, &status) != 0)
        return Replacement::TakesAccess;
    if ((status.st_uid != old_status.st_uid || status.st_gid != old_status.st_gid) &&
        ::fchown(new_file, old_status.st_uid, old_status.st_gid) != 0) {
        owner_kept = false;
        others_kept = status.st_gid == old_status.st_gid || ::fchown(new_file, -1, old_status.st_gid) == 0;
    }
    // After the owner, as a change of owner drops some attributes.
    bool has_access_acl = false;
    others_kept = copy_attributes(old_file, new_file, has_access_acl) && others_kept;
    // The mode last: setting the ACL set the mode's owner, group and other bits from it, which are
    // the old mode's (its group bits being the ACL's mask); this adds the set-id and sticky bits.
    others_kept = ::fchmod(new_file, old_status.st_mode & 07777) == 0 && others_kept;
    others_kept = ::fstat(new_file, &status) == 0 &&
                  (status.st_mode & 07777) == (old_status.st_mode & 07777) &&
                  status.st_gid == old_status.st_gid && others_kept;

    const bool shared = (old_status.st_mode & 077) != 0 || has_access_acl;
    if (!shared || (owner_kept && others_kept))
        return Replacement::KeepsAccess;
    const mode_t owner_rights = (old_status.st_mode >> 6) & 7;
    const mode_t group_rights = (old_status.st_mode >> 3) & 7;
    if (others_kept && !has_access_acl && (owner_rights & ~group_rights) == 0)
        return Replacement::KeepsAccess;
    return Replacement::TakesAccess;
}

} // namespace platform::wine
