#pragma once

#include <string>

namespace orbex::server {

// Files that only their owner may read (a database file, a role password), made so from
// their creation: there is never a moment in which another user of the machine could open
// them. On Windows the user's folders are private by their access lists and these are plain
// file creations.

// Creates `path` as a new, empty file readable and writable by its owner only. Anything
// already there, a symbolic link included, is refused. Throws std::runtime_error.
void createPrivateFile(const std::string& path);

// Refuses (std::runtime_error saying why) what writePrivateFile would not replace: a symbolic
// link, anything but a regular file, or a file of another user. Nothing there passes.
void checkReplaceable(const std::string& path);

// Writes `content` into `path`, created owner-only: a regular file of this user already there
// is replaced, anything else is refused (checkReplaceable). A file that cannot be made
// private, or written whole, is removed and the call fails loudly.
void writePrivateFile(const std::string& path, const std::string& content);

} // namespace orbex::server
