/*
 * Builds the program's syntax tree from the lexer's tokens by recursive descent, allocating every
 * node in the shared AstContext. The parser holds one token of lookahead in currentToken and can
 * see one more through peek(); previousToken keeps the last non-newline token consumed, and most
 * error positions are taken from it. run() parses the program frame (header, declarations, main
 * body, then subprograms) and then requires the end of text. Expressions are read by precedence
 * climbing, and two limits are enforced while parsing: the nesting of blocks and sub-expressions,
 * and the height of each expression tree. Any error is thrown at once as a KUVError, with no
 * recovery.
 */
#include "parser/parser.h"

#include <algorithm>
#include <utility>

namespace kuv {
namespace {

using K = TokenKind;

// Lets selectCase recognise a case that begins with an operator, as in ΠΕΡΙΠΤΩΣΗ > 5.
bool isComparisonOperator(const Token& t) {
    return t.is(K::EqualsToken) || t.is(K::NotEqualsToken) || t.is(K::GreaterThanToken) ||
           t.is(K::LessThanToken) || t.is(K::GreaterEqualsToken) || t.is(K::LessEqualsToken);
}

// Only the plural type words that head a ΜΕΤΑΒΛΗΤΕΣ line; function result types use the singular
// words, in functionReturnType.
bool isVariableTypeName(const Token& t) {
    return t.is(K::IntegerToken) || t.is(K::RealToken) || t.is(K::StringToken) || t.is(K::BooleanToken);
}

// The node of the binary operator a token stands for.
AST* makeBinary(AstContext& context, TokenKind op, AST* left, AST* right) {
    // Nodes come out with no position; every caller sets one afterwards with inheritPositionFrom
    // or by wrapping the node in a positioned parent.
    switch (op) {
        case K::OrToken: return context.make<OrAST>(left, right);
        case K::AndToken: return context.make<AndAST>(left, right);
        case K::EqualsToken: return context.make<EqualsAST>(left, right);
        case K::NotEqualsToken: return context.make<NotEqualsAST>(left, right);
        case K::GreaterThanToken: return context.make<GreaterThanAST>(left, right);
        case K::LessThanToken: return context.make<LessThanAST>(left, right);
        case K::GreaterEqualsToken: return context.make<GreaterEqualsAST>(left, right);
        case K::LessEqualsToken: return context.make<LessEqualsAST>(left, right);
        case K::PlusToken: return context.make<PlusAST>(left, right);
        case K::MinusToken: return context.make<MinusAST>(left, right);
        case K::MultiplicationToken: return context.make<MultiplicationAST>(left, right);
        case K::IntegerDivisionToken: return context.make<IntegerDivisionAST>(left, right);
        case K::RealDivisionToken: return context.make<RealDivisionAST>(left, right);
        case K::ModToken: return context.make<ModAST>(left, right);
        case K::ExponentiationToken: return context.make<ExponentiationAST>(left, right);
        default: throw KUVError(u"Program error: not a binary operator token");
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State and primitives

Parser::Parser(Lexer lex, AstContext& ctx) : lexer(std::move(lex)), context(ctx) {
    // Primes currentToken so that at() and eat() see the first token; a lexical error in that
    // first token is thrown from here.
    currentToken = lexer.getNextToken();
}

ProgramAST* Parser::run() {
    ProgramAST* result = program();
    // program() only returns when currentToken is already EofToken, so this eat succeeds and
    // fetches another EofToken.
    eat(K::EofToken);
    return result;
}

void Parser::eat(TokenKind kind, std::u16string_view message, bool previousTokenThrow, bool throwEntirePreviousToken) {
    // On a mismatch, eatFailed builds the message and raises; it is kept out of line.
    if (!currentToken.is(kind)) eatFailed(kind, message, previousTokenThrow, throwEntirePreviousToken);
    // Line feeds are never recorded as previousToken, so an error placed "after the previous
    // token" lands on the last real token of the line, not on the line feed.
    if (!currentToken.is(K::NewLineToken)) previousToken = std::move(currentToken);
    currentToken = lexer.getNextToken();
}

// Kept out of line so that the rules calling eat keep small stack frames.
void Parser::eatFailed(TokenKind kind, std::u16string_view message, bool previousTokenThrow,
                       bool throwEntirePreviousToken) {
    std::u16string text;
    // With no message given, the text names both classes, e.g. "Expected NewLineToken to be
    // ThenToken"; DoToken is shown as FromToken.
    if (message.empty()) {
        text = u"Expected ";
        text += currentToken.kindName();
        text += u" to be ";
        text += kindName(kind);
    } else {
        text = message;
    }
    // With previousTokenThrow, the error goes either on the whole previous token or only on its
    // last column.
    if (previousTokenThrow && previousToken) {
        if (throwEntirePreviousToken) raiseAtPrevious(text);
        raiseAfterPrevious(text);
    }
    // A missing word at a line's end is shown where the reader looks next: the next token.
    if (atNewLine()) raiseAt(peek(), text);
    raiseAtCurrent(text);
}

// The lexer lexes afresh on each peek, so repeated peeks each cost one token's lexing.
Token Parser::peek() { return lexer.peekNextToken(); }

TokenKind Parser::peekKind() { return lexer.peekNextToken().kind; }

void Parser::nl(std::u16string_view message) {
    // Needs at least one line feed; with previousTokenThrow on, a missing one is reported at the
    // end of the last token, e.g. "ΑΡΧΗ x" is reported after ΑΡΧΗ. The loop then swallows any
    // blank lines.
    eat(K::NewLineToken, message, true);
    while (atNewLine()) eat(K::NewLineToken);
}

VariableAST* Parser::variable() {
    // The position and name are copied before eat, because eat moves currentToken into
    // previousToken. A non-name gives the default message "Expected … to be IdToken".
    DebugInfoProvider where = positionOf(currentToken);
    std::u16string name = currentToken.name;
    eat(K::IdToken);
    return makeAt<VariableAST>(where, std::move(name));
}

void Parser::raiseAt(const DebugInfoProvider& where, std::u16string_view message) const {
    throw KUVError(where.start, where.end, std::u16string(message));
}

void Parser::raiseAtPrevious(std::u16string_view message) const {
    if (!previousToken) raiseAtCurrent(message);
    raiseAt(*previousToken, message);
}

void Parser::raiseAfterPrevious(std::u16string_view message) const {
    if (!previousToken) raiseAtCurrent(message);
    const Position end = previousToken->end;
    throw KUVError(Position{end.linePosition, end.characterPosition - 1}, end, std::u16string(message));
}

void Parser::NestingGuard::enter(const DebugInfoProvider& where) {
    // The check comes before the increment, so at most kMaxNesting levels are ever open. nesting_
    // is shared by every guard, while levels_ counts this guard's own entries.
    if (parser_.nesting_ >= kMaxNesting) parser_.raiseAt(where, kTooDeepMessage);
    ++parser_.nesting_;
    ++levels_;
}

void Parser::expressionDepth(int depth, const DebugInfoProvider& where) {
    // Records the height even when it is within the limit; callers read lastExpressionDepth right
    // after to build the parent's height.
    if (depth > kMaxExpressionDepth) raiseAt(where, kTooDeepMessage);
    lastExpressionDepth = depth;
}

// ---------------------------------------------------------------------------------------------
// Program frame

ProgramAST* Parser::program() {
    const DebugInfoProvider first = positionOf(currentToken);
    while (atNewLine()) eat(K::NewLineToken);
    eat(K::ProgramToken, u"Περίμενα το πρόγραμμα να αρχίζει με εντολή ΠΡΟΓΡΑΜΜΑ");
    // Only the name text is kept; the VariableAST node itself stays unused in the context.
    std::u16string name = variable()->name;
    nl(u"Περίμενα νέα γραμμή μετά από το όνομα προγράμματος");

    Declarations declarations = constantOrVariableDeclaration();

    eat(K::BeginToken, u"Περίμενα ΑΡΧΗ μετά το τμήμα δηλώσεων προγράμματος");
    nl(u"Περίμενα νέα γραμμή μετά από ΑΡΧΗ");
    ASTList statements = statementList();
    // Read before eat, which would move on to the next token.
    const int closingLine = currentToken.start.linePosition;
    eat(K::ProgramEndToken, u"Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος");
    nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");

    ASTList subprograms = subprogramDeclarations();
    // Any token left after the subprograms, other than the end of text, is an error.
    if (!at(K::EofToken)) raiseAtCurrent(u"Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");

    // The program's children come in a fixed order: constants, then variables, then subprograms.
    ASTList all;
    all.reserve(declarations.constants.size() + declarations.variables.size() + subprograms.size());
    all.insert(all.end(), declarations.constants.begin(), declarations.constants.end());
    all.insert(all.end(), declarations.variables.begin(), declarations.variables.end());
    all.insert(all.end(), subprograms.begin(), subprograms.end());
    ProgramAST* node = makeAt<ProgramAST>(first, std::move(name), std::move(all), std::move(statements));
    node->closingLine = closingLine;
    return node;
}

// ---------------------------------------------------------------------------------------------
// Declarations

Parser::Declarations Parser::constantOrVariableDeclaration() {
    Declarations result;
    if (at(K::ConstantToken)) result.constants = constantDeclaration();
    if (at(K::VariableToken)) result.variables = variableDeclaration();
    // A ΣΤΑΘΕΡΕΣ seen after ΜΕΤΑΒΛΗΤΕΣ is reported here only when no constants came first;
    // otherwise the caller's eat of ΑΡΧΗ reports it.
    if (at(K::ConstantToken) && result.constants.empty())
        raiseAtCurrent(u"Οι σταθερές πρέπει να δηλώνονται πρίν από τις μεταβλητές");
    return result;
}

std::vector<ConstantDeclarationAST*> Parser::constantDeclaration() {
    eat(K::ConstantToken);
    nl(u"Περίμενα νέα γραμμή μετά από ΣΤΑΘΕΡΕΣ");
    std::vector<ConstantDeclarationAST*> result;
    // One constant per line; the section goes on while the next line starts with a name.
    do {
        const DebugInfoProvider where = positionOf(currentToken);
        VariableAST* name = variable();
        eat(K::EqualsToken, u"Περίμενα '=' μετά από όνομα σταθεράς");
        // "α =" followed directly by a line feed is reported on the '='.
        if (atNewLine()) raiseAtPrevious(u"Περίμενα έκφραση μετά από το '=' στη δήλωση σταθεράς");
        AST* value = expression();
        result.push_back(makeAt<ConstantDeclarationAST>(where, name, value));
        nl(u"Περίμενα νέα γραμμή μετά τη δήλωση σταθεράς");
    } while (at(K::IdToken));
    return result;
}

std::vector<VariableDeclarationAST*> Parser::variableDeclaration() {
    eat(K::VariableToken);
    nl(u"Περίμενα νέα γραμμή μετά από ΜΕΤΑΒΛΗΤΕΣ");
    // A ΜΕΤΑΒΛΗΤΕΣ section needs at least one line of declarations.
    if (at(K::BeginToken)) raiseAtPrevious(u"Περίμενα δήλωση μεταβλητών μετά από ΜΕΤΑΒΛΗΤΕΣ");
    std::vector<VariableDeclarationAST*> result;
    // Each pass reads one line, "type: item, item, …"; the section goes on while the next line
    // starts with a type word.
    do {
        TypeAST* type = variableType();
        eat(K::ColonToken, u"Περίμενα άνω-κάτω τελεία μετά τον τύπο μεταβλητής", true);
        if (!at(K::IdToken)) {
            constexpr std::u16string_view message = u"Περίμενα όνομα μεταβλητής μετά από άνω-κάτω τελεία";
            if (atNewLine()) raiseAtPrevious(message);
            raiseAtCurrent(message);
        }
        result.push_back(declaredItem(type));
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (atNewLine())
                raiseAtPrevious(u"Περίμενα μεταβλητή ή πίνακα μετά το κόμμα στην δήλωση μεταβλητών");
            result.push_back(declaredItem(type));
        }
        // Two names with no comma between them, as in "α β", are reported on the first name.
        if (at(K::IdToken)) raiseAtPrevious(u"Περίμενα κόμμα ανάμεσα από τις δηλώσεις δύο μεταβλητών");
        nl(u"Περίμενα νέα γραμμή μετά τη δήλωση μεταβλητών ενός τύπου");
    } while (isVariableTypeName(currentToken));
    return result;
}

TypeAST* Parser::variableType() {
    const DebugInfoProvider where = positionOf(currentToken);
    TypeAST* type = nullptr;
    if (at(K::IntegerToken)) {
        type = makeAt<IntegerAST>(where);
    } else if (at(K::RealToken)) {
        type = makeAt<RealAST>(where);
    } else if (at(K::BooleanToken)) {
        type = makeAt<BooleanAST>(where);
    } else if (at(K::StringToken)) {
        type = makeAt<StringAST>(where);
    } else {
        raiseAtCurrent(u"Μη έγκυρος τύπος μεταβλητής");
    }
    // eat(currentToken.kind) cannot fail: it only consumes the type word already recognised above.
    eat(currentToken.kind);
    return type;
}

VariableDeclarationAST* Parser::declaredItem(TypeAST* type) {
    const DebugInfoProvider where = positionOf(currentToken);
    VariableAST* name = variable();
    // A plain name gives a scalar declaration; a '[' makes an array, with one size expression for
    // each dimension.
    if (!at(K::OpeningBracketToken)) return makeAt<VariableDeclarationAST>(where, name, type);

    eat(K::OpeningBracketToken);
    ASTList sizes{expression()};
    while (at(K::CommaToken)) {
        eat(K::CommaToken);
        if (at(K::ClosingBracketToken))
            raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στην δήλωση διαστάσεων πίνακα");
        sizes.push_back(expression());
    }
    eat(K::ClosingBracketToken, u"Περίμενα κλείσιμο αγκύλης μετά τον ορισμό πίνακα", true);
    // The ArrayAST has no position of its own; the declaration takes the name's position.
    ArrayAST* array = context.make<ArrayAST>(std::move(sizes), type);
    return makeAt<VariableDeclarationAST>(where, name, array);
}

// ---------------------------------------------------------------------------------------------
// Subprograms

ASTList Parser::subprogramDeclarations() {
    ASTList result;
    // Any number of ΔΙΑΔΙΚΑΣΙΑ and ΣΥΝΑΡΤΗΣΗ blocks, in any order, until some other token.
    for (;;) {
        if (at(K::ProcedureToken)) {
            result.push_back(procedureDeclaration());
        } else if (at(K::FunctionToken)) {
            result.push_back(functionDeclaration());
        } else {
            return result;
        }
    }
}

ProcedureDeclarationAST* Parser::procedureDeclaration() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::ProcedureToken);
    VariableAST* name = variable();
    std::vector<VariableAST*> parameters;
    // Parentheses are optional, and "()" is accepted because the parameter list comes back empty
    // when no name follows.
    if (at(K::OpeningParenthesisToken)) {
        eat(K::OpeningParenthesisToken);
        parameters = procedureOrFunctionParameterList(SubprogramKind::Procedure);
        eat(K::ClosingParenthesisToken, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας", true);
    }
    nl(u"Περίμενα νέα γραμμή μετά από ορισμό κεφαλιού διαδικασίας");
    Declarations declarations = constantOrVariableDeclaration();
    // The first statement may stand on the ΑΡΧΗ line of a subprogram.
    eat(K::BeginToken, u"Περίμενα ΑΡΧΗ στην αρχή μιας διαδικασίας");
    ASTList statements = statementList();
    const int closingLine = currentToken.start.linePosition;
    eat(K::ProcedureEndToken, u"Περίμενα ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ στο τέλος μιας διαδικασίας");
    nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ");
    auto* node = makeAt<ProcedureDeclarationAST>(where, name, std::move(parameters), std::move(declarations.constants),
                                                 std::move(declarations.variables), std::move(statements));
    node->closingLine = closingLine;
    return node;
}

FunctionDeclarationAST* Parser::functionDeclaration() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::FunctionToken);
    VariableAST* name = variable();
    std::vector<VariableAST*> parameters;
    if (at(K::OpeningParenthesisToken)) {
        eat(K::OpeningParenthesisToken);
        parameters = procedureOrFunctionParameterList(SubprogramKind::Function);
        eat(K::ClosingParenthesisToken, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", true);
    }
    // The colon and result type are required even when the function has no parentheses.
    eat(K::ColonToken, u"Περίμενα άνω-κάτω τελεία μετά το κλείσιμο παρένθεσης στη δήλωση συνάρτησης", true);
    TypeAST* returnType = functionReturnType();
    nl(u"Περίμενα νέα γραμμή μετά άπο ορισμό κεφαλιού συνάρτησης");
    Declarations declarations = constantOrVariableDeclaration();
    eat(K::BeginToken, u"Περίμενα ΑΡΧΗ στην αρχή μιας συνάρτησης");
    ASTList statements = statementList();
    const int closingLine = currentToken.start.linePosition;
    eat(K::FunctionEndToken, u"Περίμενα ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ στο τέλος μιας συνάρτησης");
    nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ");
    auto* node = makeAt<FunctionDeclarationAST>(where, name, std::move(parameters), returnType,
                                                std::move(declarations.constants),
                                                std::move(declarations.variables), std::move(statements));
    node->closingLine = closingLine;
    return node;
}

TypeAST* Parser::functionReturnType() {
    const DebugInfoProvider where = positionOf(currentToken);
    TypeAST* type = nullptr;
    if (at(K::IntegerSingularToken)) {
        type = makeAt<IntegerAST>(where);
    } else if (at(K::RealSingularToken)) {
        type = makeAt<RealAST>(where);
    } else if (at(K::StringSingularToken)) {
        type = makeAt<StringAST>(where);
    } else if (at(K::BooleanSingularToken)) {
        type = makeAt<BooleanAST>(where);
    } else if (at(K::IdToken)) {
        raiseAtCurrent(u"Μη έγκυρος τύπος συνάρτησης. Περίμενα ΠΡΑΓΜΑΤΙΚΗ ή ΑΚΕΡΑΙΑ ή ΧΑΡΑΚΤΗΡΑΣ ή ΛΟΓΙΚΗ");
    } else {
        raiseAtPrevious(u"Περίμενα τύπο συνάρτησης μετά από την άνω-κάτω τελεία");
    }
    eat(currentToken.kind);
    return type;
}

std::vector<VariableAST*> Parser::procedureOrFunctionParameterList(SubprogramKind kind) {
    std::vector<VariableAST*> result;
    // Returns no parameters when the list does not start with a name, leaving the ')' check to the
    // caller.
    if (!at(K::IdToken)) return result;
    const bool procedure = kind == SubprogramKind::Procedure;
    result.push_back(variable());
    while (at(K::CommaToken)) {
        eat(K::CommaToken);
        if (at(K::ClosingParenthesisToken)) {
            raiseAtPrevious(procedure
                                ? u"Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων διαδικασίας"
                                : u"Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων συνάρτησης");
        }
        result.push_back(variable());
    }
    // "α β" with no comma is reported on α.
    if (at(K::IdToken)) {
        raiseAtPrevious(procedure ? u"Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων διαδικασίας"
                                  : u"Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων συνάρτησης");
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Statements

ASTList Parser::statementList() {
    // Every list holds at least one statement, and blank lines become EmptyAST entries. "ΓΡΑΨΕ 1",
    // a blank line, then "ΤΕΛΟΣ_ΑΝ" gives [Write, Empty, Empty]; the list stops at the first
    // statement not followed by a line feed, and the caller then eats the closing word.
    ASTList result{statement()};
    while (atNewLine()) {
        eat(K::NewLineToken);
        result.push_back(statement());
    }
    return result;
}

AST* Parser::statement() {
    if (at(K::IdToken)) return assignmentExpression();
    if (at(K::CallToken)) return callProcedure();
    if (at(K::ReadToken)) return readStatement();
    if (at(K::WriteToken)) return writeStatement();
    // Block statements recurse through statementList: each is one level of nesting.
    if (at(K::IfToken)) {
        // The guard lives for the whole block call, so the block's body is parsed one level
        // deeper.
        NestingGuard guard(*this, currentToken);
        return ifStatement();
    }
    if (at(K::SelectToken)) {
        NestingGuard guard(*this, currentToken);
        return selectStatement();
    }
    if (at(K::ForToken)) {
        NestingGuard guard(*this, currentToken);
        return forLoop();
    }
    if (at(K::WhileToken)) {
        NestingGuard guard(*this, currentToken);
        return whileLoop();
    }
    if (at(K::RepeatToken)) {
        NestingGuard guard(*this, currentToken);
        return repeatLoop();
    }
    // Any other token, including a closing keyword or a line feed, gives an empty statement and is
    // left unconsumed.
    return context.make<EmptyAST>();
}

AST* Parser::assignmentExpression() {
    // One token of lookahead decides whether the target is an array element.
    AST* target = isKindOf(peekKind(), K::OpeningBracketToken) ? static_cast<AST*>(arrayAccess()) : variable();
    const DebugInfoProvider arrow = positionOf(currentToken);
    // A line that is neither a known statement nor an assignment fails here, marked on the whole
    // target token (the name, or the ']' of an element); the assignment node takes the arrow's
    // position.
    eat(K::AssignToken, u"Μη έγκυρη εντολή", true, true);
    AST* value = expression();
    return makeAt<AssignmentAST>(arrow, target, value);
}

AST* Parser::ifStatement() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::IfToken);
    AST* condition = expression();
    eat(K::ThenToken, u"Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", true);
    nl(u"Περίμενα νέα γραμμή μετά από ΤΟΤΕ");
    IfAST* first = makeAt<IfAST>(where, condition, statementList());
    // The texts are passed to ifChainRest so that the branch, ΑΛΛΙΩΣ and ΤΕΛΟΣ_ΑΝ errors can be
    // worded by the caller.
    return ifChainRest(first, {u"Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", true, u"Περίμενα νέα γραμμή μετά από ΤΟΤΕ",
                               u"Περίμενα νέα γραμμή μετά από ΑΛΛΙΩΣ", u"Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής"});
}

IfAST* Parser::ifChainRest(IfAST* first, const IfChainTexts& texts) {
    // Each ΑΛΛΙΩΣ_ΑΝ hangs below the previous branch, but a chain is no nesting: every stage
    // walks it as a loop, so it costs no level.
    IfAST* last = first;
    while (at(K::ElseIfToken)) {
        const DebugInfoProvider branchWhere = positionOf(currentToken);
        eat(K::ElseIfToken);
        AST* branchCondition = expression();
        eat(K::ThenToken, texts.then, texts.thenAtPreviousEnd);
        nl(texts.afterThen);
        IfAST* branch = makeAt<IfAST>(branchWhere, branchCondition, statementList());
        // Each ΑΛΛΙΩΣ_ΑΝ becomes an IfAST linked after the previous branch; ΑΛΛΙΩΣ links a plain
        // statement list after the last branch.
        last->addNext(branch);
        last = branch;
    }
    if (at(K::ElseToken)) {
        eat(K::ElseToken);
        nl(texts.afterElse);
        last->addNext(statementList());
    }
    const int closingLine = currentToken.start.linePosition;
    eat(K::EndIfToken, texts.endIf);
    // The closing line goes on the first branch, which stands for the whole chain.
    first->closingLine = closingLine;
    return first;
}

IfAST* Parser::selectStatement() {
    eat(K::SelectToken);
    // The selector is parsed once, and the same node becomes the left operand of every case's
    // comparison.
    AST* selector = expression();
    nl(u"Περίμενα νέα γραμμή μετά από την έκφραση δομής επιλογής");

    // Saved now, because each case's parse overwrites lastExpressionDepth.
    const int selectorDepth = lastExpressionDepth;

    // The cases are branches of one chain, like ΑΛΛΙΩΣ_ΑΝ: no nesting.
    IfAST* first = nullptr;
    IfAST* last = nullptr;
    do {
        const DebugInfoProvider where = positionOf(currentToken);
        eat(K::CaseToken, u"Περίμενα ΠΕΡΙΠΤΩΣΗ μέσα στη δομή επιλογής");
        ASTList conditions{selectCase(selector, selectorDepth)};
        // Several conditions are joined to the left, Or(Or(c1, c2), … cn): a run of Η that every
        // stage walks as a loop, as it walks α = 1 Η α = 2 Η …, so only the conditions' own
        // height counts.
        int depth = lastExpressionDepth;
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (atNewLine()) raiseAtPrevious(u"Περίμενα συνθήκη μετά το κόμμα στην εντολή ΕΠΙΛΕΞΕ");
            const DebugInfoProvider conditionWhere = positionOf(currentToken);
            conditions.push_back(selectCase(selector, selectorDepth));
            // Example with selector α: conditions 1 and 2 each have height 2, Equals(α, c); the
            // second makes the depth max(2, 2 + 1) = 3, the height of Or(Eq, Eq).
            depth = std::max(depth, lastExpressionDepth + 1);
            expressionDepth(depth, conditionWhere);
        }
        nl(conditions.size() == 1 ? u"Περίμενα νέα γραμμή μετά από την περίπτωση δομής επιλογής"
                                  : u"Περίμενα νέα γραμμή μετά από τις περιπτώσεις δομής επιλογής");
        ASTList statements = statementList();

        AST* condition = conditions.front();
        // The joining Or nodes are unpositioned; the branch itself takes the ΠΕΡΙΠΤΩΣΗ position.
        for (size_t i = 1; i < conditions.size(); ++i) condition = context.make<OrAST>(condition, conditions[i]);
        IfAST* branch = makeAt<IfAST>(where, condition, std::move(statements));
        if (last) {
            last->addNext(branch);
        } else {
            first = branch;
        }
        last = branch;
    } while (at(K::CaseToken) && !isKindOf(peekKind(), K::ElseToken));

    if (at(K::CaseToken)) {
        // ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ: its first statement may stand on the same line.
        eat(K::CaseToken);
        eat(K::ElseToken);
        last->addNext(statementList());
    }
    const int closingLine = currentToken.start.linePosition;
    eat(K::SelectEndToken, u"Περίμενα ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ στο τέλος δομής επιλογής");
    first->closingLine = closingLine;
    return first;
}

AST* Parser::selectCase(AST* selector, int selectorDepth) {
    const DebugInfoProvider where = positionOf(currentToken);
    // Operator form: "ΠΕΡΙΠΤΩΣΗ > 5" becomes GreaterThan(selector, 5), positioned at the '>'.
    if (isComparisonOperator(currentToken)) {
        const TokenKind op = currentToken.kind;
        eat(op);
        AST* value = expression();
        AST* node = makeBinary(context, op, selector, value);
        node->inheritPositionFrom(where);
        expressionDepth(std::max(selectorDepth, lastExpressionDepth) + 1, where);
        return node;
    }
    // The range form needs an integer literal followed by '..', checked with peek; a bare integer
    // falls through to the value form.
    if (at(K::IntegerConstToken) && isKindOf(peekKind(), K::DoubleDotToken)) {
        AST* low = makeAt<IntegerConstantAST>(where, currentToken.value);
        eat(K::IntegerConstToken);
        const DebugInfoProvider range = positionOf(currentToken);
        eat(K::DoubleDotToken);
        if (atNewLine()) raiseAtPrevious(u"Περίμενα δεξιά ακέραια τιμή για το εύρος");
        if (!at(K::IntegerConstToken)) raiseAtCurrent(u"Περίμενα να δώ ακέραια τιμή για το εύρος");
        AST* high = makeAt<IntegerConstantAST>(positionOf(currentToken), currentToken.value);
        eat(K::IntegerConstToken);
        // Both bound comparisons take the '..' position; the And joining them has none.
        AST* from = makeAt<GreaterEqualsAST>(range, selector, low);
        AST* to = makeAt<LessEqualsAST>(range, selector, high);
        expressionDepth(selectorDepth + 2, range);  // And(selector >= low, selector <= high)
        return context.make<AndAST>(from, to);
    }
    // Value form: Equals(selector, value), positioned at the value.
    AST* value = expression();
    AST* node = context.make<EqualsAST>(selector, value);
    node->inheritPositionFrom(*value);
    expressionDepth(std::max(selectorDepth, lastExpressionDepth) + 1, *value);
    return node;
}

ForAST* Parser::forLoop() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::ForToken);
    // The counter may be an array element as well as a plain variable.
    AST* counter = isKindOf(peekKind(), K::OpeningBracketToken) ? static_cast<AST*>(arrayAccess()) : variable();
    eat(K::FromToken, u"Περίμενα ΑΠΟ μετά τη μεταβλητή επανάληψης");
    AST* startValue = expression();
    eat(K::ToToken, u"Περίμενα ΜΕΧΡΙ μετά την αρχική τιμή της μεταβλητής της επανάληψης", true);
    AST* endValue = expression();
    AST* step = nullptr;
    if (at(K::WithStepToken)) {
        eat(K::WithStepToken);
        step = expression();
    } else {
        // Without ΜΕ_ΒΗΜΑ the step is an unpositioned integer constant 1.
        step = context.make<IntegerConstantAST>(KUVInteger::make(1));
    }
    nl(u"Περίμενα νέα γραμμή μετά από κεφάλι επανάληψης");
    ASTList statements = statementList();
    const int closingLine = currentToken.start.linePosition;
    eat(K::LoopEndToken, u"Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης");
    ForAST* node = makeAt<ForAST>(where, counter, startValue, endValue, step, std::move(statements));
    node->closingLine = closingLine;
    return node;
}

WhileAST* Parser::whileLoop() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::WhileToken);
    AST* condition = expression();
    // DoToken is FromToken, which both ΕΠΑΝΑΛΑΒΕ and ΑΠΟ produce, so either word passes this eat.
    eat(K::DoToken, u"Περίμενα ΕΠΑΝΑΛΑΒΕ μετά από συνθήκη", true);
    nl(u"Περίμενα νέα γραμμή μετά από ΕΠΑΝΑΛΑΒΕ");
    ASTList statements = statementList();
    const int closingLine = currentToken.start.linePosition;
    eat(K::LoopEndToken, u"Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης");
    WhileAST* node = makeAt<WhileAST>(where, condition, std::move(statements));
    node->closingLine = closingLine;
    return node;
}

RepeatAST* Parser::repeatLoop() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::RepeatToken);
    nl(u"Περίμενα νέα γραμμή μετά από ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ");
    ASTList statements = statementList();
    // ΜΕΧΡΙΣ_ΟΤΟΥ is expected right where the statement list stops; a missing one is reported
    // after the last token of the body.
    eat(K::UntilToken, u"Περίμενα ΜΕΧΡΙΣ_ΟΤΟΥ μετά τη λήξη της επανάληψης", true);
    AST* condition = expression();
    // Unlike the other blocks, no closingLine is recorded and no line feed is required here; the
    // enclosing statement list handles what follows.
    return makeAt<RepeatAST>(where, condition, std::move(statements));
}

ReadAST* Parser::readStatement() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::ReadToken);
    ASTList items;
    // A bare ΔΙΑΒΑΣΕ is accepted, with no items.
    if (!atNewLine()) {
        items.push_back(readItem());
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (atNewLine())
                raiseAtPrevious(u"Περίμενα μεταβλητή ή στοιχείο πίνακα μετά το κόμμα στην εντολή ΔΙΑΒΑΣΕ");
            items.push_back(readItem());
        }
    }
    return makeAt<ReadAST>(where, std::move(items));
}

// Only a variable or an array element can be read into, never a general expression.
AST* Parser::readItem() {
    VariableAST* name = variable();
    if (!at(K::OpeningBracketToken)) return name;
    eat(K::OpeningBracketToken);
    ASTList indexes{expression()};
    while (at(K::CommaToken)) {
        eat(K::CommaToken);
        if (at(K::ClosingBracketToken)) raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα");
        indexes.push_back(expression());
    }
    const Position closing = currentToken.end;
    eat(K::ClosingBracketToken, u"Περίμενα κλείσιμο αγκύλης μετά τον ορισμό πίνακα", true);
    // This element's span runs to the end of the ']', whereas arrayAccess() ends its span at the
    // last index.
    return makeAt<ArrayAccessAST>(DebugInfoProvider(name->start, closing), name, std::move(indexes));
}

WriteAST* Parser::writeStatement() {
    const DebugInfoProvider where = positionOf(currentToken);
    eat(K::WriteToken);
    ASTList items;
    if (!atNewLine()) {
        items.push_back(expression());
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (atNewLine()) raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στην εντολή ΓΡΑΨΕ");
            items.push_back(expression());
        }
    }
    return makeAt<WriteAST>(where, std::move(items));
}

ProcedureCallAST* Parser::callProcedure() {
    eat(K::CallToken);
    VariableAST* name = variable();
    // When the line ends right after the name, the error is placed after the name; otherwise it
    // goes on the offending token.
    eat(K::OpeningParenthesisToken, u"Περίμενα άνοιγμα παρένθεσης μετά από όνομα διαδικασίας", atNewLine());
    ASTList args;
    // A ')' or a line end right after '(' leaves no arguments; a line end then fails at the eat of
    // ')' below.
    if (!at(K::ClosingParenthesisToken) && !atNewLine()) {
        args.push_back(expression());
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (at(K::ClosingParenthesisToken))
                raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στο κάλεσμα διαδικασίας");
            args.push_back(expression());
        }
    }
    eat(K::ClosingParenthesisToken, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας", atNewLine());
    // The call node takes the position of the procedure's name.
    return makeAt<ProcedureCallAST>(*name, name->name, std::move(args));
}

// ---------------------------------------------------------------------------------------------
// Expressions
//
// The six levels are parsed by precedence climbing: `binary(level)` reads the operators of that
// level and tighter ones, left to right, recursing only for a tighter operator's right operand.
// The result is the tree the six nested rules describe, but a parenthesis costs three stack
// frames instead of eight. Each recursion for a right operand is a level of nesting too, so
// a (b + (c … nests no deeper than ((( … does.
//
// Every rule leaves the height of the tree it built in lastExpressionDepth. At the comparison,
// term and factor levels all nodes of one run of operators take the position of the run's first
// operator; Η, ΚΑΙ and ^ nodes take their own operator's.

namespace {

// Higher numbers bind tighter; binary(n) reads operators of level n and above.
constexpr int kOrLevel = 1;
constexpr int kAndLevel = 2;
constexpr int kComparisonLevel = 3;
constexpr int kTermLevel = 4;
constexpr int kFactorLevel = 5;
constexpr int kPowerLevel = 6;

// The level of a binary operator token, 0 for any other token. (No token class derives from an
// operator's, so comparing kinds is exact here.)
int binaryLevel(TokenKind kind) {
    switch (kind) {
        case K::OrToken: return kOrLevel;
        case K::AndToken: return kAndLevel;
        case K::EqualsToken:
        case K::NotEqualsToken:
        case K::GreaterThanToken:
        case K::LessThanToken:
        case K::GreaterEqualsToken:
        case K::LessEqualsToken: return kComparisonLevel;
        case K::PlusToken:
        case K::MinusToken: return kTermLevel;
        case K::MultiplicationToken:
        case K::IntegerDivisionToken:
        case K::RealDivisionToken:
        case K::ModToken: return kFactorLevel;
        case K::ExponentiationToken: return kPowerLevel;
        // Level 0 is below every minLevel, so any non-operator token ends the loop in binary.
        default: return 0;
    }
}

}  // namespace

AST* Parser::expression() {
    // Each full expression, including ones in parentheses, indexes and arguments, costs one
    // nesting level.
    NestingGuard guard(*this, currentToken);
    return binary(kOrLevel);
}

// Entry points for parsing from a given precedence level; each is just binary at that level.
AST* Parser::andExpression() { return binary(kAndLevel); }
AST* Parser::comparison() { return binary(kComparisonLevel); }
AST* Parser::term() { return binary(kTermLevel); }
AST* Parser::factor() { return binary(kFactorLevel); }
AST* Parser::power() { return binary(kPowerLevel); }

AST* Parser::binary(int minLevel) {
    AST* left = atom();
    int depth = lastExpressionDepth;
    int runLevel = 0;
    DebugInfoProvider runStart;
    // Example "1 + 2 * 3 - 4": '+' reads binary(5), which takes 2 * 3 and stops at '-'; '-' has
    // the same level as '+', so this loop continues and builds Minus(Plus(1, Mult(2, 3)), 4), with
    // both nodes at the '+' position and a recorded height of 3.
    for (int level = binaryLevel(currentToken.kind); level >= minLevel; level = binaryLevel(currentToken.kind)) {
        const TokenKind op = currentToken.kind;
        const DebugInfoProvider where = positionOf(currentToken);
        // A new run starts whenever the level changes; its first operator's position is kept for
        // the non-own-position levels.
        if (level != runLevel) {
            runLevel = level;
            runStart = where;
        }
        eat(op);
        AST* right = nullptr;
        if (level == kPowerLevel) {
            // '^' takes just an atom on its right and the loop goes on, so 2 ^ 3 ^ 2 is (2 ^ 3) ^
            // 2.
            right = atom();
        } else {
            NestingGuard guard(*this, currentToken);
            right = binary(level + 1);
        }
        // A run of arithmetic or logical operators leans left (1 + 2 + … + n) and every stage
        // walks it as a loop: only its right operands add height. A chain of comparisons compares
        // truth values of comparisons, which is nesting.
        const bool flat = level != kComparisonLevel;
        // For comparisons, α < β < γ gives heights 2 and then max(2, 1) + 1 = 3; a flat run only
        // grows when a right operand is taller.
        expressionDepth(flat ? std::max(depth, lastExpressionDepth + 1) : std::max(depth, lastExpressionDepth) + 1, where);
        depth = lastExpressionDepth;
        left = makeBinary(context, op, left, right);
        const bool ownPosition = level == kOrLevel || level == kAndLevel || level == kPowerLevel;
        left->inheritPositionFrom(ownPosition ? where : runStart);
    }
    // Restored so the caller reads this whole tree's height, not the height of the last right
    // operand.
    lastExpressionDepth = depth;
    return left;
}

AST* Parser::atom() {
    switch (currentToken.kind) {
        case K::PlusToken:
        case K::MinusToken:
        case K::NotToken: {
            // Unary operators apply to one atom, so -2 ^ 2 is (-2) ^ 2 and ΟΧΙ α = β is (ΟΧΙ α) = β.
            NestingGuard guard(*this, currentToken);
            const TokenKind op = currentToken.kind;
            const DebugInfoProvider where = positionOf(currentToken);
            eat(op);
            // Recursing into atom under a guard makes each stacked sign, as in - - x, a nesting
            // level and a height level.
            AST* target = atom();
            expressionDepth(lastExpressionDepth + 1, where);
            if (op == K::PlusToken) return makeAt<UnaryPlusAST>(where, target);
            if (op == K::MinusToken) return makeAt<UnaryMinusAST>(where, target);
            return makeAt<NotAST>(where, target);
        }
        case K::OpeningParenthesisToken: {
            // Parentheses leave no node: the inner expression keeps its own position.
            eat(K::OpeningParenthesisToken);
            // The inner height is left in lastExpressionDepth, so parentheses add no height.
            AST* inner = expression();
            eat(K::ClosingParenthesisToken);
            return inner;
        }
        case K::IdToken: {
            // A name followed by '[' is an array element and by '(' a function call; otherwise it
            // is a plain variable of height 1.
            const TokenKind next = peekKind();
            if (next == K::OpeningBracketToken) return arrayAccess();
            if (next == K::OpeningParenthesisToken) return callFunction();
            lastExpressionDepth = 1;
            return variable();
        }
        default:
            lastExpressionDepth = 1;
            // Any token that is not a literal, such as a line feed where an operand should be, is
            // rejected by literal().
            return literal();
    }
}

AST* Parser::literal() {
    const DebugInfoProvider where = positionOf(currentToken);
    AST* node = nullptr;
    switch (currentToken.kind) {
        // The literal's value is copied from the token the lexer built.
        case K::IntegerConstToken: node = makeAt<IntegerConstantAST>(where, currentToken.value); break;
        case K::RealConstToken: node = makeAt<RealConstantAST>(where, currentToken.value); break;
        case K::StringConstantToken: node = makeAt<StringConstantAST>(where, currentToken.value); break;
        case K::TrueToken: node = makeAt<TrueConstantAST>(where); break;
        case K::FalseToken: node = makeAt<FalseConstantAST>(where); break;
        default: raiseAtCurrent(u"Μη έγκυρος παράγοντας έκφρασης");
    }
    eat(currentToken.kind);
    return node;
}

ArrayAccessAST* Parser::arrayAccess() {
    VariableAST* name = variable();
    eat(K::OpeningBracketToken);
    ASTList indexes{expression()};
    int depth = lastExpressionDepth;
    while (at(K::CommaToken)) {
        eat(K::CommaToken);
        if (at(K::ClosingBracketToken)) raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα");
        indexes.push_back(expression());
        depth = std::max(depth, lastExpressionDepth);
    }
    eat(K::ClosingBracketToken, u"Περίμενα κλείσιμο αγκύλης μετά τους δείκτες πίνακα", true);
    // The span ends at the last index expression, not at the ']'.
    const Position end = indexes.back()->end;
    auto* node = makeAt<ArrayAccessAST>(DebugInfoProvider(name->start, end), name, std::move(indexes));
    // An element is one level above its tallest index.
    expressionDepth(depth + 1, *node);
    return node;
}

FunctionCallAST* Parser::callFunction() {
    VariableAST* name = variable();
    eat(K::OpeningParenthesisToken);
    ASTList args;
    // With no arguments the depth stays 0, so the call's height is 1.
    int depth = 0;
    if (!at(K::ClosingParenthesisToken)) {
        args.push_back(expression());
        depth = lastExpressionDepth;
        while (at(K::CommaToken)) {
            eat(K::CommaToken);
            if (at(K::ClosingParenthesisToken))
                raiseAtPrevious(u"Περίμενα έκφραση μετά το κόμμα στο κάλεσμα συνάρτησης");
            args.push_back(expression());
            depth = std::max(depth, lastExpressionDepth);
        }
    }
    eat(K::ClosingParenthesisToken, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", true);
    // The call node takes the position of the function's name.
    auto* node = makeAt<FunctionCallAST>(*name, name->name, std::move(args));
    expressionDepth(depth + 1, *node);
    return node;
}

}  // namespace kuv
