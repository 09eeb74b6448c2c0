// The Ψευδογλώσσα front end: parses an algorithm into the same syntax tree as a ΓΛΩΣΣΑ program,
// complete with generated variable declarations (see pseudo/infer.h), so that the semantic passes
// and the interpreter run it unchanged.
//
// Usage:
//
//     AstContext context;
//     ProgramAST* program = parsePseudo(text, context);   // text normalised: LF line ends, a final LF
//     program->autoReadVariables;                          // for the interpreter
//
// The grammar is the ΓΛΩΣΣΑ parser's with four rules replaced or added: `program` (Αλγόριθμος,
// the optional Δεδομένα list, the body, the optional Αποτελέσματα list, Τέλος), `statement` (the
// swap, the statements ΓΛΩΣΣΑ has and Ψευδογλώσσα has not, lines that begin no statement),
// `ifStatement` (one-line and block Αν) and `annotation` (a // … // list). Loops, ΔΙΑΒΑΣΕ,
// ΓΡΑΨΕ (also as Εμφάνισε and Εκτύπωσε), assignments and expressions are the base parser's, with
// its messages.
//
// The seven Ψευδογλώσσα words are in the shared keyword table only while parsePseudo runs: it
// extends the table before the first token is read and puts it back as it was when it returns or
// throws, so a ΓΛΩΣΣΑ program parsed later may use Τέλος or Δεδομένα as names.
#pragma once

#include <string>
#include <string_view>

#include "ast/ast.h"
#include "lexer/keywords.h"
#include "parser/parser.h"

namespace kuv {

class Frontend : public Parser {
public:
    using Parser::Parser;

protected:
    ProgramAST* program() override;
    AST* statement() override;
    AST* ifStatement() override;

    // A Δεδομένα (`DataToken`, AnnotationKind::Data) or Αποτελέσματα (`ResultsToken`,
    // AnnotationKind::Results) list: the keyword, //, names separated by commas, //.
    AST* annotation(TokenKind keyword, AnnotationKind kind);
    // Αντιμετάθεσε x, y: an ΑΝ ΑΛΗΘΗΣ holding three assignments through a fresh temporary.
    IfAST* swapStatement();

    // Counts the swaps of this text; the N-th one's temporary is named __kuv_swap_N.
    int swapIndex = 0;

private:
    // One // delimiter: two slash tokens with nothing between them.
    void delimiter();
};

// The prefix of the swap temporaries. A statement may not begin with a name carrying it.
inline constexpr std::u16string_view kSwapTemporaryPrefix = u"__kuv_swap_";

// Parses a whole Ψευδογλώσσα text (normalised by the run pipeline) into a ProgramAST whose nodes
// live in `context`, with its declarations and autoReadVariables filled in. Throws KUVError at
// the first error.
ProgramAST* parsePseudo(std::u16string_view source, AstContext& context);

// The seven Ψευδογλώσσα words in the shared keyword table for as long as the guard lives (the
// parse, and whatever else must read its tokens afterwards, such as an error's hint).
KeywordTableExtension pseudoKeywords();

}  // namespace kuv
