#pragma once

#include <sys/stat.h>

namespace platform::wine {

// Whether renaming a new file over the old one leaves everyone the access they had.
enum class Replacement { KeepsAccess, TakesAccess };

// Gives the new file (`new_file`, a descriptor) what the old one had: its owner and group (the
// group alone when only that can be set, as only root may give a file away), its mode bits,
// and every extended attribute, the POSIX access ACL among them. TakesAccess when something
// could not be given and others than the owner use the file: the owner of a file shared through
// its group reaches it through that group, so only its owner may change then.
Replacement give_attributes(int old_file, const struct stat& old_status, int new_file);

} // namespace platform::wine
