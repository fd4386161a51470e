/*
 * Writes one profile through the store as different users and checks that its sharing survives.
 * Each case creates the file as root, gives it an owner, a group, a mode and perhaps an ACL, and
 * records these as one text. A child process then takes on the writer's ids and writes, and the
 * parent compares the content and the text with what it expects. The first owner then reads and
 * writes in the same way, since a file that only its last writer can use would be a failure.
 */
#include "forked_child.h"
#include "platform/profile_store/profile_file.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A profile shared with other users, written by one of them: whoever wrote it last, the others
// keep their access, and the file keeps its group, its mode and its access control list. The
// users are numeric ids that exist only here; switching to them needs root.
namespace {

namespace fs = std::filesystem;
using test_support::TempPrefix;

// The ids a child process takes on. The supplementary groups are set exactly as listed, so a user
// belongs to shared_group only if gid or this list names it.
struct Identity {
    const char* name;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

constexpr gid_t shared_group = 61000;
const Identity root{"root", 0, 0, {0}};
const Identity owner{"owner", 61001, shared_group, {shared_group}};
const Identity member{"member of the group", 61002, 61003, {61003, shared_group}};
const Identity named{"user named in the ACL", 61004, 61005, {61005}};
const Identity stranger{"user outside the group", 61006, 61007, {61007}};

// The exit code of `body` run as `who`.
template <class Body> int as(const Identity& who, const Body& body) {
    return forked_child::run([&] {
        // The user id must change last, because giving up root also gives up the right to change
        // groups. Real, effective and saved ids are all set, so there is no way back to root; that
        // is why this runs in a child. The code 100 tells a failed switch from the 0 and 1 of the
        // bodies below.
        if (::setgroups(who.groups.size(), who.groups.data()) != 0 ||
            ::setresgid(who.gid, who.gid, who.gid) != 0 || ::setresuid(who.uid, who.uid, who.uid) != 0)
            return 100;
        return body();
    });
}

// An access ACL in the kernel's extended-attribute form.
std::string access_acl(mode_t owner_bits, uid_t named_uid, mode_t named_bits, mode_t group_bits,
                       mode_t mask_bits, mode_t other_bits) {
    constexpr __u32 no_id = static_cast<__u32>(ACL_UNDEFINED_ID);
    // The kernel accepts the entries only in this order of tags, and an ACL that names a user must
    // have a mask.
    const posix_acl_xattr_entry entries[] = {
        {ACL_USER_OBJ, static_cast<__u16>(owner_bits), no_id},
        {ACL_USER, static_cast<__u16>(named_bits), named_uid},
        {ACL_GROUP_OBJ, static_cast<__u16>(group_bits), no_id},
        {ACL_MASK, static_cast<__u16>(mask_bits), no_id},
        {ACL_OTHER, static_cast<__u16>(other_bits), no_id},
    };
    const posix_acl_xattr_header header{POSIX_ACL_XATTR_VERSION};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

std::optional<std::string> attribute(const fs::path& file, const char* name) {
    std::string value(4096, '\0');
    const ssize_t length = ::getxattr(file.c_str(), name, value.data(), value.size());
    // An absent attribute and a failed read, such as a value longer than 4096 bytes, both come
    // back as nullopt.
    if (length < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(length));
    return value;
}

std::string hex(const std::optional<std::string>& bytes) {
    if (!bytes)
        return "none";
    std::string text;
    // The byte must be unsigned, or a value from 80 up would give a negative index. The high digit
    // comes first: the attribute value "note" becomes 6e6f7465.
    for (unsigned char byte : *bytes)
        text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
    return text;
}

// What decides who may use the file besides its owner, as one comparable text.
std::string sharing_of(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return "missing";
    // 07777 is at most four octal digits, so with the NUL the text fits.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return std::string("mode ") + mode + ", group " + std::to_string(status.st_gid) + ", ACL " +
           hex(attribute(file, "system.posix_acl_access")) + ", note " +
           hex(attribute(file, "user.racefeed"));
}

class ProfileSharing : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and the test body is then not run.
        if (::geteuid() != 0)
            GTEST_SKIP() << "switching users needs root";
        // Everyone may pass through the prefix and create files in the Windows directory.
        fs::permissions(prefix.path(), fs::perms(0755));
        fs::permissions(prefix.drive_c(), fs::perms(0755));
        fs::permissions(prefix.windows_directory(), fs::perms(0777));
    }

    fs::path file() const { return prefix.windows_directory() / "RACEFEED.INI"; }

    int write_as(const Identity& who, const char* value) const {
        return as(who, [&] {
            // The store is created after the switch, so its file accesses are made with the user's
            // rights.
            platform::ProfileStore store(prefix.windows_directory());
            return store.write("RACEFEED.INI", "SAVE", "AUTO", value) ? 0 : 1;
        });
    }
    int read_as(const Identity& who, const char* expected) const {
        return as(who, [&] {
            platform::ProfileStore store(prefix.windows_directory());
            // The comparison is made in the child, because only an exit code gets back to the
            // parent.
            return store.get("RACEFEED.INI", "SAVE", "AUTO") == expected ? 0 : 1;
        });
    }

    TempPrefix prefix;
};

TEST_F(ProfileSharing, EveryoneKeepsTheirAccessWhoeverWrites) {
    struct Case {
        const char* name;
        mode_t mode;
        bool with_acl; // user:named:rw-, group r--, so that the mode's group bits are the mask rw-
        const Identity& writer;
    };
    // The stranger may write through the last 6 of 0666 but is not in group 61000, so it has no
    // right to give a file that group. The named user is outside the group too, and gets in only
    // by the ACL.
    const Case cases[] = {
        {"group-shared 660", 0660, false, member},
        {"ACL with a named user", 0640, true, root},
        {"ACL with a named user", 0640, true, named},
        {"world-writable, group-owned", 0666, false, stranger},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", written by the " + c.writer.name);
        test_support::write_file(file(), "; shared\r\n[SAVE]\r\nAUTO=NO\r\n");
        ASSERT_EQ(::chown(file().c_str(), owner.uid, shared_group), 0);
        ASSERT_EQ(::chmod(file().c_str(), c.mode), 0);
        if (c.with_acl) {
            // Set after chmod because it rewrites the mode: the mask 6 becomes the group bits, so
            // 0640 turns into 0660.
            const std::string acl = access_acl(6, named.uid, 6, 4, 6, 0);
            if (::setxattr(file().c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                GTEST_SKIP() << "no ACLs on this file system: " << std::strerror(errno);
        }
        if (::setxattr(file().c_str(), "user.racefeed", "note", 4, 0) != 0)
            GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
        // Taken from the file once it is set up, so it holds the mode as the ACL left it.
        const std::string before = sharing_of(file());

        EXPECT_EQ(write_as(c.writer, "YES"), 0);
        EXPECT_EQ(test_support::read_file(file()), "; shared\r\n[SAVE]\r\nAUTO=YES\r\n");
        EXPECT_EQ(sharing_of(file()), before);
        // The first owner reads and writes it as before.
        EXPECT_EQ(read_as(owner, "YES"), 0);
        EXPECT_EQ(write_as(owner, "NO"), 0);
        EXPECT_EQ(sharing_of(file()), before);
        if (c.with_acl) {
            EXPECT_EQ(read_as(named, "NO"), 0);
        }
        // The next case must not inherit this file's ACL, attribute or owner.
        fs::remove(file());
    }
}

} // namespace
