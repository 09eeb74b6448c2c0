#include "pseudo/pseudo_parser.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "core/folding.h"
#include "lexer/keywords.h"
#include "pseudo/infer.h"

namespace kuv {
namespace {

using K = TokenKind;

// Tokens that may stand where a statement list ends: a line end, or a word that continues or
// closes the enclosing block. Any other token that begins no statement is reported as such.
bool mayFollowStatementList(const Token& t) {
    return t.is(K::NewLineToken) || t.is(K::ProgramEndToken) || t.is(K::EndIfToken) || t.is(K::ElseToken) ||
           t.is(K::ElseIfToken) || t.is(K::LoopEndToken) || t.is(K::UntilToken) || t.is(K::EofToken);
}

// ΓΛΩΣΣΑ statements and sections that this form of Ψευδογλώσσα does not have.
bool isGlossaOnly(const Token& t) {
    return t.is(K::SelectToken) || t.is(K::CallToken) || t.is(K::ProcedureToken) || t.is(K::FunctionToken) ||
           t.is(K::ConstantToken) || t.is(K::VariableToken) || t.is(K::BeginToken);
}

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c; }

// "__kuv_" in any letter case: the swap temporaries are named with it, so no statement may
// begin with such a name and clash with them.
bool hasReservedPrefix(std::u16string_view name) {
    constexpr std::u16string_view prefix = u"__kuv_";
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(name[i]) != prefix[i]) return false;
    }
    return true;
}

std::u16string decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

ProgramAST* Frontend::program() {
    while (atNewLine()) eat(K::NewLineToken);
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::AlgorithmToken, u"Περίμενα Αλγόριθμος.");
    std::u16string name = variable()->name;
    nl(u"Περίμενα νέα γραμμή μετά το όνομα.");

    ASTList body;
    if (at(K::DataToken)) {
        body.push_back(annotation(K::DataToken, AnnotationKind::Data));
        nl(u"Περίμενα νέα γραμμή μετά τα Δεδομένα.");
    }
    ASTList statements = statementList();
    body.insert(body.end(), statements.begin(), statements.end());
    if (at(K::ResultsToken)) {
        body.push_back(annotation(K::ResultsToken, AnnotationKind::Results));
        nl(u"Περίμενα νέα γραμμή μετά τα Αποτελέσματα.");
    }

    const int closingLine = currentToken.start.linePosition;
    eat(K::EndAlgorithmToken, u"Περίμενα Τέλος.");
    // The name after Τέλος is optional; when given it must be the algorithm's.
    if (at(K::IdToken)) {
        if (toUpperCaseNormalizedGreek(currentToken.name) != toUpperCaseNormalizedGreek(name))
            raiseAtCurrent(u"Το όνομα στο Τέλος διαφέρει από το όνομα του αλγορίθμου.");
        eat(K::IdToken);
    }
    while (atNewLine()) eat(K::NewLineToken);
    if (!at(K::EofToken)) raiseAtCurrent(u"Περίμενα τέλος αρχείου.");

    ProgramAST* node = makeAt<ProgramAST>(where, std::move(name), ASTList{}, std::move(body));
    node->closingLine = closingLine;
    infer(node, context);
    return node;
}

AST* Frontend::statement() {
    if (at(K::SwapToken)) return swapStatement();
    // The results list closes the body: program() reads it.
    if (at(K::ResultsToken)) return context.make<EmptyAST>();
    if (at(K::DataToken)) raiseAtCurrent(u"Τα Δεδομένα επιτρέπονται μόνο αμέσως μετά την αρχή του αλγορίθμου.");
    if (isGlossaOnly(currentToken)) raiseAtCurrent(u"Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.");
    if (at(K::IdToken) && hasReservedPrefix(currentToken.name))
        raiseAtCurrent(u"Το πρόθεμα __kuv_ χρησιμοποιείται εσωτερικά.");

    AST* result = Parser::statement();
    // An empty statement consumed nothing, so the current token is the one it could not use.
    if (result->is<EmptyAST>() && !mayFollowStatementList(currentToken))
        raiseAtCurrent(u"Μη υποστηριζόμενη ή μη έγκυρη εντολή.");
    return result;
}

AST* Frontend::ifStatement() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::IfToken);
    AST* condition = expression();
    eat(K::ThenToken, u"Περίμενα Τότε.");

    if (!atNewLine()) {
        // One-line form: exactly one statement after τότε, no branches, no Τέλος_αν.
        AST* only = statement();
        if (only->is<EmptyAST>() || !atNewLine()) raiseAt(where, u"Το μονογραμμικό Αν επιτρέπεται μόνο με μία εντολή.");
        return makeAt<IfAST>(where, condition, ASTList{only});
    }

    nl(u"Περίμενα νέα γραμμή.");
    IfAST* first = makeAt<IfAST>(where, condition, statementList());
    return ifChainRest(first, {{}, false, u"Περίμενα νέα γραμμή.", u"Περίμενα νέα γραμμή.", u"Περίμενα Τέλος_αν."});
}

void Frontend::delimiter() {
    eat(K::RealDivisionToken, u"Περίμενα //.");
    const Position firstEnd = previousToken->end;
    if (!at(K::RealDivisionToken) || currentToken.start != firstEnd)
        raiseAtCurrent(u"Περίμενα δύο συνεχόμενα / (//).");
    eat(K::RealDivisionToken);
}

AST* Frontend::annotation(TokenKind keyword, AnnotationKind kind) {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(keyword);
    delimiter();
    ASTList names;
    if (at(K::IdToken)) {
        std::unordered_set<std::u16string> seen;
        for (;;) {
            if (!seen.insert(toUpperCaseNormalizedGreek(currentToken.name)).second)
                raiseAtCurrent(u"Η μεταβλητή αναγράφεται δύο φορές στην ίδια δήλωση.");
            names.push_back(variable());
            if (!at(K::CommaToken)) break;
            eat(K::CommaToken);
            if (!at(K::IdToken)) raiseAtCurrent(u"Περίμενα όνομα μεταβλητής μετά το κόμμα.");
        }
    }
    delimiter();

    if (kind == AnnotationKind::Data) {
        ReadAST* node = makeAt<ReadAST>(where, std::move(names));
        node->annotationKind = kind;
        return node;
    }
    WriteAST* node = makeAt<WriteAST>(where, std::move(names));
    node->annotationKind = kind;
    return node;
}

IfAST* Frontend::swapStatement() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::SwapToken);
    const VariableAST* x = variable();
    eat(K::CommaToken, u"Περίμενα κόμμα.");
    const VariableAST* y = variable();

    ++swapIndex;
    std::u16string temporary(kSwapTemporaryPrefix);
    temporary += decimal(swapIndex);

    // Every use gets a node of its own: x and y where they were written, the temporary at the
    // keyword, like the three assignments and the ΑΝ that hold them.
    auto use = [&](const VariableAST* written) { return makeAt<VariableAST>(*written, written->name); };
    auto temp = [&] { return makeAt<VariableAST>(where, temporary); };
    ASTList assignments{
        makeAt<AssignmentAST>(where, temp(), use(x)),
        makeAt<AssignmentAST>(where, use(x), use(y)),
        makeAt<AssignmentAST>(where, use(y), temp()),
    };
    return makeAt<IfAST>(where, makeAt<TrueConstantAST>(where), std::move(assignments));
}

KeywordTableExtension pseudoKeywords() {
    return KeywordTableExtension({
        {u"Δεδομένα", K::DataToken},
        {u"Αποτελέσματα", K::ResultsToken},
        {u"Αλγόριθμος", K::AlgorithmToken},
        {u"Τέλος", K::EndAlgorithmToken},
        {u"Αντιμετάθεσε", K::SwapToken},
        {u"Εμφάνισε", K::WriteToken},
        {u"Εκτύπωσε", K::WriteToken},
    });
}

ProgramAST* parsePseudo(std::u16string_view source, AstContext& context) {
    // Restored by the guard's destructor however the parse ends.
    KeywordTableExtension words = pseudoKeywords();
    Frontend frontend(Lexer(std::u16string(source), /*mathematicalSymbols=*/true), context);
    return frontend.run();
}

}  // namespace kuv
