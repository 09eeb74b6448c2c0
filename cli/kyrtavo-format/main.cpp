// kyrtavo-format [-i] FILE…
//
// Formats source files as the environment's "Μορφοποίηση" does. Without -i each file's formatted
// text (with its input data, if it carries any) goes to standard output in UTF-8; with -i the
// file is rewritten in the environment's own format (UTF-16LE with a byte-order mark, CR LF).
// Exit status: 0 all formatted; 1 some file's nesting is inconsistent (that file is left as it
// is, with a notice on standard error); 2 some file could not be read, decoded, recognised or
// written, or the command line is wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "text/formatter.h"
#include "text/source_file.h"

namespace {

constexpr const char* kUsage = "Χρήση: kyrtavo-format [-i] ΑΡΧΕΙΟ…\n";
constexpr const char* kHelp =
    "Μορφοποιεί προγράμματα ΓΛΩΣΣΑΣ (.kuv) και Ψευδογλώσσας (.psg) όπως η Μορφοποίηση του περιβάλλοντος.\n"
    "Χωρίς -i τυπώνει κάθε αρχείο μορφοποιημένο (UTF-8). Με -i ξαναγράφει κάθε αρχείο\n"
    "(UTF-16LE με BOM, CR LF, με τα δεδομένα εισόδου του).\n";
constexpr std::u16string_view kSaveFailedMessage = u"Η αποθήκευση απέτυχε.";
constexpr std::u16string_view kNestingNotice =
    u"δεν μορφοποιήθηκε, γιατί οι εντολές που ανοίγουν και κλείνουν μπλοκ δεν ταιριάζουν μεταξύ τους.";

void report(const std::string& path, std::u16string_view message) {
    const std::string line = path + ": " + kuv::utf16ToUtf8(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The file's bytes, at most one past the size limit (enough to refuse it); nullopt when it
// cannot be read.
std::optional<std::string> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    bool ok = true;
    while (bytes.size() <= kuv::kMaxSourceFileBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Replaces the file's contents without ever leaving it half written: the new bytes go to a
// temporary file in the same folder, which then takes the file's place in one rename. A symbolic
// link is followed, so the link stays and its target is rewritten.
bool replaceFile(const std::string& path, std::string_view bytes) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return false;
    const std::string target = resolved;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return false;

    const size_t slash = target.rfind('/');
    std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".kyrtavo-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, info.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// 0, 1 or 2 as the exit status would be for this file alone.
int formatFile(const std::string& path, bool inPlace, std::string& out) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) {
        report(path, kuv::kCannotOpenFileMessage);
        return 2;
    }
    kuv::OpenedSource source;
    try {
        source = kuv::openSource(*bytes, kuv::utf8ToUtf16(path));
    } catch (const kuv::KUVError& error) {
        report(path, error.message);
        return 2;
    }

    const kuv::FormatResult formatted = kuv::formatIndent(source.code, source.mode);
    if (!formatted.ok) {
        report(path, kNestingNotice);
        if (!inPlace) {
            out += kuv::utf16ToUtf8(kuv::decodeSource(*bytes));
            if (!out.empty() && out.back() != '\n') out += '\n';
        }
        return 1;
    }
    const std::u16string fileText = source.hasInput ? kuv::joinSourceAndInput(formatted.text, source.input)
                                                    : formatted.text;
    if (!inPlace) {
        out += kuv::utf16ToUtf8(fileText);
        if (!out.empty() && out.back() != '\n') out += '\n';
        return 0;
    }
    const std::string encoded = kuv::encodeSource(fileText);
    if (encoded == *bytes) return 0;  // already in shape: leave the file (and its time) alone
    if (!replaceFile(path, encoded)) {
        report(path, kSaveFailedMessage);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool inPlace = false;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "-i") {
            inPlace = true;
        } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "kyrtavo-format: άγνωστη επιλογή %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    int status = 0;
    for (const std::string& path : files) {
        std::string out;
        status = std::max(status, formatFile(path, inPlace, out));
        // Written file by file, so a long run shows progress and holds one file at a time.
        if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 2;
    }
    if (std::fflush(stdout) != 0) return 2;
    return status;
}
