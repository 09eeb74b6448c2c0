/*
 * Turns one source text into a running program: the text is normalised, parsed by the mode's
 * parser, analysed against a fresh root scope that holds the library, and handed with completed
 * options to a VM. findHeaderLine serves only the beforeRun hook, which resume() offers once
 * before the VM's first step and which may pause the run there. execute() keeps resuming until the
 * run is Done.
 */
#include "run/execute.h"

#include "ast/ast.h"
#include "core/folding.h"
#include "lexer/lexer.h"
#include "library/library.h"
#include "parser/parser.h"
#include "pseudo/pseudo_parser.h"
#include "run/number_format.h"
#include "semantic/analyze.h"
#include "symbol/symbol_scope.h"

namespace kuv {

std::u16string normalizeSource(std::u16string_view source) {
    // Only a mark at the very start is dropped; one later in the text stays.
    if (!source.empty() && source.front() == u'\uFEFF') source.remove_prefix(1);
    std::u16string out;
    out.reserve(source.size() + 1);
    for (size_t i = 0; i < source.size(); ++i) {
        const char16_t c = source[i];
        // CR LF collapses to one LF because the LF is skipped, so a CR LF followed by a lone CR
        // gives two LFs, not three.
        if (c == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < source.size() && source[i + 1] == u'\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'\n');
    // Decomposed text (a letter, then its accent) runs as it looks: as the composed letters.
    return composedForm(out);
}

std::optional<int> findHeaderLine(std::u16string_view normalized, LanguageMode mode) {
    // The trailing space stops a longer name that merely begins with the keyword from matching.
    const std::u16string keyword = mode == LanguageMode::pseudo ? u"ΑΛΓΟΡΙΘΜΟΣ " : u"ΠΡΟΓΡΑΜΜΑ ";
    int line = 0;
    size_t start = 0;
    while (start <= normalized.size()) {
        size_t end = normalized.find(u'\n', start);
        if (end == std::u16string_view::npos) end = normalized.size();
        std::u16string_view text = normalized.substr(start, end - start);
        size_t b = 0;
        while (b < text.size() && (text[b] == u' ' || text[b] == u'\t' || text[b] == u'\u00A0' || text[b] == u'\uFEFF' ||
                                   text[b] == u'\v' || text[b] == u'\f' || (text[b] >= u'\u2000' && text[b] <= u'\u200A') ||
                                   text[b] == u'\u3000' || text[b] == u'\u1680' || text[b] == u'\u202F' ||
                                   text[b] == u'\u205F' || text[b] == u'\u2028' || text[b] == u'\u2029' || text[b] == u'\r'))
            ++b;
        // Only the first few characters matter; keep the work per line small.
        std::u16string_view head = text.substr(b, std::min<size_t>(text.size() - b, keyword.size() * 3 + 8));
        // Decomposing and then dropping U+0300–U+036F lets an accented Αλγόριθμος match the
        // unaccented keyword.
        std::u16string decomposed = canonicalDecomposition(head);
        std::u16string stripped;
        stripped.reserve(decomposed.size());
        for (char16_t c : decomposed)
            if (c < 0x300 || c > 0x36F) stripped.push_back(c);
        if (toUpperCaseFull(stripped).starts_with(keyword)) return line;
        if (end == normalized.size()) break;
        start = end + 1;
        ++line;
    }
    return std::nullopt;
}

Execution::Execution(std::u16string_view source, LanguageMode mode, RunOptions options,
                     std::optional<uint64_t> randomSeed) {
    const std::u16string text = normalizeSource(source);
    ProgramAST* program = nullptr;
    if (mode == LanguageMode::pseudo) {
        program = parsePseudo(text, context_);
    } else {
        Parser parser(Lexer(text), context_);
        program = parser.run();
    }
    root_ = BaseSymbolScope::create(u"root");
    injectLibrary(*root_, randomSeed);
    analyze(program, *root_, context_);

    // Absent settings and settings without a digit count both give automatic formatting.
    const std::optional<int> digits = options.settings ? options.settings->decimalDigits : std::nullopt;
    options.formatNumber = numberFormatter(digits);
    options.numericSpacing = true;
    options.continueAfterSpace = true;
    // Only Ψευδογλώσσα fills autoReadVariables; for ΓΛΩΣΣΑ, any list the caller passed is cleared.
    if (mode == LanguageMode::pseudo)
        options.autoReadVariables = program->autoReadVariables;
    else
        options.autoReadVariables.reset();

    // A Read node in the context, or a non-empty automatic-read list, counts as reading input;
    // with disarmedUnlessReading set, a run that reads nothing loses its interceptor.
    const bool readsInput = context_.contains(ASTKind::Read) ||
                            (options.autoReadVariables && !options.autoReadVariables->empty());
    if (options.disarmedUnlessReading && !readsInput) options.interceptor = nullptr;
    if (options.beforeRun) {
        // When no line matches the header keyword, the program node's own start line is used
        // instead.
        const std::optional<int> header = findHeaderLine(text, mode);
        headerLine_ = header ? *header : program->start.linePosition;
        beforeRun_ = std::move(options.beforeRun);
    }
    vm_ = std::make_unique<VM>(program, *root_, std::move(options));
}

Execution::~Execution() = default;

RunStatus Execution::resume() {
    // The flag is set before beforeRun_ is called, so the hook runs at most once; after it pauses,
    // the next resume goes straight to the VM.
    if (!headerOffered_) {
        headerOffered_ = true;
        if (beforeRun_ && beforeRun_(headerLine_, *root_)) return RunStatus::Paused;
    }
    return vm_->resume();
}

void execute(std::u16string_view source, LanguageMode mode, RunOptions options, std::optional<uint64_t> randomSeed) {
    Execution run(source, mode, std::move(options), randomSeed);
    // Any status other than Done, a pause included, is simply resumed again.
    while (run.resume() != RunStatus::Done) {
    }
}

}  // namespace kuv
