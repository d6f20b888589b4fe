#pragma once
// Writing the files the user keeps. Content is written under no name at all where the system
// allows (O_TMPFILE) and gets its name only once it is complete, so a killed process leaves
// nothing behind; elsewhere a uniquely named hidden temporary stands in, and later writes into the
// same folder remove the ones whose writer is gone. No writer ever touches another's temporary.

#include <filesystem>
#include <string_view>

#include "vexamor/result.hpp"

namespace vexamor::files {

// Writes every byte to `fd`, repeating partial writes. Failure: the system's error description.
Result<void> write_all(int fd, std::string_view content);

enum class Durability {
    synced,          // file and folder flushed before returning: survives a power cut
    left_to_system,  // whole or absent after a failed write, flushed by the system later
};

// How content is held until it is complete. The named form is what systems without unnamed files
// get; callers choose it only to exercise that path.
enum class Temporary {
    unnamed_where_possible,
    named,
};

// Replaces `target` whole (mode 0666 before the umask for a new file): it holds its old content
// or the complete new one, never a part. A symbolic link is written through: the file it leads to
// is replaced and the link stays (a link to something that is not a regular file is replaced
// itself). The rename is the commit point, so of two concurrent
// replacements the later rename wins and each answers only for its own content.
// Failure: the system's error description; `target` is untouched and no temporary remains.
Result<void> replace_file(const std::filesystem::path& target, std::string_view content,
                          Durability durability, Temporary temporary = Temporary::unnamed_where_possible);

// Writes `content` as a new file, never replacing one: `first_choice` when that name is free,
// else the same name with "_2", "_3", ... before the extension. The name is taken atomically
// (a hard link fails on an existing name), so two writers never get the same one.
// Answers the path written. Failure: the system's error description; nothing remains.
Result<std::filesystem::path> create_new_file(const std::filesystem::path& first_choice,
                                              std::string_view content, Durability durability,
                                              Temporary temporary = Temporary::unnamed_where_possible);

// Appends `content` to the open file `fd` (opened with O_APPEND) whole or not at all: one write
// where the system takes it at once, and when a write fails part-way the file is cut back to its
// length before the call. Termination signals that would kill the process mid-write (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, while their action is the default) are held back
// until the append is over; only SIGKILL can still cut it short. Appends through this function
// from several processes take turns (an advisory lock on the file).
// Failure: the system's error description, followed by "; the file is unchanged" or by what could
// not be taken back.
Result<void> append_whole(int fd, std::string_view content);

// Holds the process's termination signals back while alive (see append_whole), for callers that
// change a file in more than one step. Nests; the signals held back are raised when the outermost
// one ends.
class TerminationDeferred {
public:
    TerminationDeferred();
    ~TerminationDeferred();
    TerminationDeferred(const TerminationDeferred&) = delete;
    TerminationDeferred& operator=(const TerminationDeferred&) = delete;
};

// Renames `file` to a free name beside it that says why it was kept: the file's name, ".",
// `reason`, "-" and the local time as YYYYMMDD-HHMMSS ("settings.json.unreadable-20250131-142305"),
// with "-2", "-3", ... added when that name is taken. Never replaces anything. Answers the new path.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& file, std::string_view reason);

// The name keep_aside would try first, and create_new_file's first choice for cut-off bytes.
std::filesystem::path aside_name(const std::filesystem::path& file, std::string_view reason);

// The file name the named stand-in for a temporary takes beside `target` (visible for tests):
// "." + target's name + "." + process id + "." + a counter + ".tmp".
std::filesystem::path named_temporary_for(const std::filesystem::path& target);

// Removes the named temporaries beside files of `folder` whose writing process is gone (or that
// are a day old). Everything else in the folder is left alone.
void remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace vexamor::files
