// Arbitrary bytes through the lexer and the ΓΛΩΣΣΑ parser, as the run pipeline gives them:
// decoded from UTF-8 (malformed sequences become U+FFFD) and normalised (CR LF and lone CR to
// LF, one LF appended). A KUVError is the expected answer to bad input; anything else escaping,
// a crash, a leak or a hang is a fault.
//
//     build/parser-fuzz/fuzz_parser -dict=fuzz/parser.dict -max_len=4096 new_corpus fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ast/ast.h"
#include "core/error.h"
#include "core/text.h"
#include "lexer/lexer.h"
#include "parser/parser.h"
#include "run/execute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string source = kuv::normalizeSource(kuv::utf8ToUtf16(bytes));
    try {
        kuv::AstContext context;
        kuv::Parser parser(kuv::Lexer(std::move(source)), context);
        kuv::ProgramAST* program = parser.run();
        if (program == nullptr) __builtin_trap();
    } catch (const kuv::KUVError&) {
        // Bad input, reported as the user would see it.
    }
    return 0;
}
