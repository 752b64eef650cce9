// tumbrelix-save: shows a save file as JSON, or writes one from JSON.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/stream/save_stream.h"
#include "save_json.h"

namespace {

constexpr int exit_unreadable = 1;  // a file that cannot be read or written
constexpr int exit_usage = 2;       // a bad command line or bad JSON

// The tool test looks for phrases from this text, such as "show FILE" and "Exit status", so
// rewording it can break that test.
constexpr const char* help_text = R"(Usage:
  tumbrelix-save show FILE     print the save in FILE as one JSON object
  tumbrelix-save write FILE    read such a JSON object from standard input and
                               write it to FILE as a save
  tumbrelix-save --help        show this text

The JSON object holds the record's 29 members under their own names, in the
order the save stores them: the counts ballList_count, ballLockList_count and
levelLockList_count, then level, score, high_score, slidervalue, Barrier_lmit
(a string, or null for no text), Barrier_Product, Barrier_Ans, Barrier_Series,
Frame_1_Pos_Y, Frame_2_Pos_Y, Cam_Pos_Y, Cam_Pos_Z, Ball_skinID, Level_skinID,
goldcoins, SV0..SV3, SS, PUP_2x_Count, PUP_Lighting_Count, FW_SpinRemaing, and
the three lists:
  Ball_infolist    [{"x_pos": 0.5, "y_pos": -2.25, "ball_id": 3, "ball_series": 0}, ...]
  Ball_Lockslist   [{"Ball_Lock_value": 4}, ...]
  Level_Lockslist  [{"level_Lock_value": 2}, ...]
Integers are 32-bit. Floats are single precision and are printed so that they
read back to the same value; "NaN", "Infinity" and "-Infinity" stand for the
values JSON has no number for. write needs every member and refuses unknown
ones. It writes the counts as given, even when they disagree with the lists.

Exit status: 0 on success; 1 when FILE cannot be read as a save or cannot be
written (the message on standard error says why); 2 for a bad command line or
bad JSON. write leaves FILE untouched unless the new save is complete.
)";

// Adds the hint about --help, which suits a mistake in the command line; failure() below keeps to
// a single line, and the tests count on that.
int usage(const std::string& message) {
    std::cerr << "tumbrelix-save: " << message << "\nTry 'tumbrelix-save --help'.\n";
    return exit_usage;
}

int failure(const std::string& message) {
    std::cerr << "tumbrelix-save: " << message << "\n";
    return exit_unreadable;
}

// Appends to bytes. On failure it sets error and returns false, and bytes may then hold the part
// that was read.
bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart. A directory can open without complaint and fail here.
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    const int err = errno;
    std::fclose(f);
    if (failed) error = "cannot read " + path + ": " + std::strerror(err);
    return !failed;
}

// Writes beside the target and renames, so a failed write leaves the old file whole.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The new file lies in the target's own directory, because rename cannot move a file from one
    // file system to another.
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    // fclose writes out what is still buffered, so a full disk may show only here. It runs in
    // either case, but its errno is taken only if fwrite succeeded, so the first error is the one
    // reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // On POSIX systems rename replaces an existing target in one step, so a reader finds either
    // the old save or the new one. It must come after fclose, when the contents are complete.
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // Reached after a failed write, close or rename alike, so no partial file stays behind.
        // The message names the path the user gave, not the temporary one.
        std::remove(part.c_str());
        error = "cannot write " + path + ": " + std::strerror(err);
    }
    return ok;
}

int show(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_file(path, bytes, error)) return failure(error);
    const auto result = save_stream::read_save(bytes);
    if (!result) return failure(path + " is not a readable save: " + result.error);
    std::cout << save_json::to_json(*result.save);
    // Output is buffered, so without the flush a failed write could go unnoticed until after the
    // status was chosen.
    std::cout.flush();
    return std::cout ? 0 : failure("cannot write to standard output");
}

int write(const std::string& path) {
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) return failure("cannot read standard input");
    // The whole text is parsed and checked before write_file is called, so bad JSON never touches
    // the target.
    const auto parsed = save_json::from_json(text);
    if (!parsed.save) {
        // Bad JSON shares status 2 with a bad command line but gets no hint, since the command
        // itself was right.
        std::cerr << "tumbrelix-save: standard input: " << parsed.error << "\n";
        return exit_usage;
    }
    std::string error;
    if (!write_file(path, save_stream::write_save(*parsed.save), error)) return failure(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Looked for before anything else is checked, so "show --help" prints the help instead of
    // trying to open a file of that name.
    for (const auto arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << help_text;
            return 0;
        }
    if (args.empty()) return usage("missing command (show or write)");
    const std::string_view command = args[0];
    if (command != "show" && command != "write")
        return usage("unknown command '" + std::string(command) + "'");
    if (args.size() != 2)
        return usage(std::string(command) + " takes exactly one FILE");
    // Comes after the count check, so exactly one argument is left to judge. A file whose name
    // begins with a dash can still be given as ./-name.
    if (args[1].starts_with("-")) return usage("unknown option '" + std::string(args[1]) + "'");
    const std::string path(args[1]);
    // Both commands return a status for the errors they expect; what arrives here is an exception
    // from further down, and it ends with status 1.
    try {
        return command == "show" ? show(path) : write(path);
    } catch (const std::exception& e) {  // out of memory, or a list too long to count
        return failure(e.what());
    }
}
