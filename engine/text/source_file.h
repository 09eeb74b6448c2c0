// Source files of the environment: decoding the bytes of an opened file, the mode a file belongs
// to, the input data a file may carry after its marker line, cleaning a file name for saving, and
// the bytes a save writes. Pure functions without I/O, shared by the terminal tools and the page
// (through the WebAssembly build).
//
// Failures are thrown as KUVError without a position; their `message` is the Greek text to show
// the user as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/language_mode.h"

namespace kuv {

// The line that separates a file's program from its input data.
inline constexpr std::u16string_view INPUT_MARKER = u"!ArxeioEisodou";

// Largest file the environment opens, in bytes.
inline constexpr size_t kMaxSourceFileBytes = 2097152;

// Messages of opening a file. The caller reports kCannotOpenFileMessage itself when reading the
// file fails; the others are thrown by the functions below.
inline constexpr std::u16string_view kFileTooLargeMessage = u"Το αρχείο ξεπερνά τα 2 MB.";
inline constexpr std::u16string_view kCannotOpenFileMessage = u"Δεν ήταν δυνατό το άνοιγμα του αρχείου.";
inline constexpr std::u16string_view kUnknownEncodingMessage =
    u"Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.";
inline constexpr std::u16string_view kUnknownLanguageMessage =
    u"Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.";
inline constexpr std::u16string_view kBadFileNameMessage =
    u"Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? \" < > |.";

// The file's text with every line end as LF. UTF-16 with a byte-order mark (either order), UTF-16
// without one when most of its first byte pairs look like it, otherwise UTF-8; decoding is strict
// and a leading byte-order mark (and a second one just after it) is dropped.
// Files of older Windows tools are often in the Greek 8-bit code page: when a file without a
// byte-order mark is not valid in the chosen encoding but every byte is defined in Windows-1253,
// it is read as Windows-1253 and *windows1253 (when given) is set.
// Throws KUVError(kUnknownEncodingMessage) when the bytes are neither.
std::u16string decodeSource(std::string_view bytes, bool* windows1253 = nullptr);

// The language of a file, from the extension of `fileName` (".kuv" ΓΛΩΣΣΑ, ".psg" Ψευδογλώσσα;
// only the last path component counts) and from the first word of the program's first line that
// is neither blank nor a comment (ΠΡΟΓΡΑΜΜΑ or ΑΛΓΟΡΙΘΜΟΣ, in any case and with any accents).
// Throws KUVError when the two disagree, or when neither gives an answer.
LanguageMode sourceMode(std::u16string_view fileName, std::u16string_view programText);

struct SourceAndInput {
    std::u16string code;   // the program, without trailing line feeds when a marker was found
    std::u16string input;  // the input data after the marker, unchanged ("" without a marker)
    bool hasInput = false; // whether a marker line was found
};

// Splits a file's text at its first line that, trimmed, is INPUT_MARKER. Line ends become LF.
SourceAndInput splitSourceAndInput(std::u16string_view fileText);

// The text a save writes: the program alone when the input data is empty, otherwise the program
// without its trailing line ends, LF, the marker, LF and the input data unchanged.
std::u16string joinSourceAndInput(std::u16string_view code, std::u16string_view input);

// The pre-loaded input values, one per line. A final line end adds no value; an empty line
// inside the data is a value (an empty answer). Empty data gives no values.
std::vector<std::u16string> inputLines(std::u16string_view input);

// The name a file is saved under: trimmed; absent when empty; `extension` appended unless the
// name already ends with it (any case), a final ".kuv" or ".psg" being replaced («test.kuv» →
// «test.psg», «test.txt» → «test.txt.kuv»).
// Throws KUVError(kBadFileNameMessage) when the name holds a path separator, one of : * ? " < > |
// or a control character.
std::optional<std::u16string> fileNameForDownload(std::u16string_view name, std::u16string_view extension = u".kuv");

// The bytes a save writes: the byte-order mark FF FE, then the text in UTF-16 little-endian with
// every line end (LF, CR or CR LF) written as CR LF.
std::string encodeSource(std::u16string_view fileText);

struct OpenedSource {
    std::u16string code;   // program text, LF line ends
    std::u16string input;  // input data carried by the file
    bool hasInput = false;
    LanguageMode mode = LanguageMode::glossa;
    bool windows1253 = false;  // the bytes were read as Windows-1253 (see decodeSource)
};

// Everything Open does with a file's bytes once they are read: the size check, decoding,
// splitting off the input data and choosing the mode (skipped when `forcedMode` is given).
// Throws KUVError with kFileTooLargeMessage, kUnknownEncodingMessage or sourceMode's messages.
OpenedSource openSource(std::string_view bytes, std::u16string_view fileName,
                        std::optional<LanguageMode> forcedMode = std::nullopt);

}  // namespace kuv
