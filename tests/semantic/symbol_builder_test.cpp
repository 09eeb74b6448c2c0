// Symbol building: the scope tree it leaves, the parameter lists, the resolutions recorded on the
// nodes, and every message with its position.
#include <functional>
#include <type_traits>

#include "semantic_test_support.h"

namespace kuv::testing {
namespace {

// Π reads Χ, which it does not declare, so Χ must resolve to the main program's variable. Its
// local array is sized by its own constant Κ.
const std::string kProcedure =  // Π(Α, Β) with the variables declared in the order Β, Α
    "ΔΙΑΔΙΚΑΣΙΑ Π(Α, Β)\n"
    "ΣΤΑΘΕΡΕΣ\n"
    "  Κ = 3\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "  ΠΡΑΓΜΑΤΙΚΕΣ: Β\n"
    "  ΑΚΕΡΑΙΕΣ: Α, Τοπική[Κ]\n"
    "ΑΡΧΗ\n"
    "  Α <- Κ + Χ\n"
    "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";
// Φ assigns to its own name for its result and calls itself with Ν - 1, so both uses of Φ inside
// its body must resolve to the function.
const std::string kFunction =
    "ΣΥΝΑΡΤΗΣΗ Φ(Ν): ΑΚΕΡΑΙΑ\n"
    "ΜΕΤΑΒΛΗΤΕΣ\n"
    "  ΑΚΕΡΑΙΕΣ: Ν\n"
    "ΑΡΧΗ\n"
    "  ΑΝ Ν <= 1 ΤΟΤΕ\n"
    "    Φ <- 1\n"
    "  ΑΛΛΙΩΣ\n"
    "    Φ <- Ν * Φ(Ν - 1)\n"
    "  ΤΕΛΟΣ_ΑΝ\n"
    "ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";

TEST(SymbolBuilder, LeavesTheScopeTree) {
    auto a = analyzeSource(program("ΣΤΑΘΕΡΕΣ\n  Μ = 10\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Πίν[Μ]\n",
                                   "  ΚΑΛΕΣΕ Π(Χ, 2.5)\n  Χ <- Φ(5)\n", kProcedure + kFunction));
    // The main program calls Π with a variable and a real, and assigns Φ(5) to Χ.
    ASSERT_FALSE(a->error) << a->errorText();
    SymbolScope* scope = a->programScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->name, u"Prog");
    EXPECT_EQ(scope->type, SymbolScopeType::Program);
    // The program node records the same scope object that `programScope()` returns.
    EXPECT_EQ(a->program->scope, scope);
    // The constant pass's scopes for the subprograms stay under the root too.
    EXPECT_EQ(a->root->children.size(), 3u);
    EXPECT_EQ(a->root->children.get(u"Π")->getParent(), a->root.get());

    // Declaration order: the program symbol, the subprograms, then constants and variables.
    std::vector<std::u16string> names;
    // Iterates the scope in its stored order; the expected list relies on that order being
    // declaration order.
    for (const auto& [key, symbol] : scope->scope) names.push_back(symbol->name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Prog", u"Π", u"Φ", u"Μ", u"Χ", u"Πίν"}));
    EXPECT_TRUE(scope->resolve(u"Prog")->is<ProgramSymbol>());
    // The program symbol's start line is -1, not a line of the source.
    EXPECT_EQ(scope->resolve(u"Prog")->start.linePosition, -1);
    EXPECT_EQ(scope->resolveValueThisScopeOnly(u"Μ").number(), 10);
    // An ordinary variable has no stored value after symbol building, while an array gets storage
    // sized by the folded constant (Μ = 10).
    EXPECT_TRUE(scope->resolveValueThisScopeOnly(u"Χ").isNone());
    Value array = scope->resolveValueThisScopeOnly(u"Πίν");
    ASSERT_TRUE(array.isArray());
    EXPECT_EQ(array.array().dimensionLength(), (std::vector<double>{10}));
    const auto* x = scope->resolve<VariableSymbol>(u"Χ");
    // `positionOf` finds the given text in the source. The symbol starts where Χ is declared, just
    // before ", Πίν".
    EXPECT_EQ(x->start, positionOf(a->source, "Χ, Πίν"));

    // The procedure: its scope under the program's, its parameters in header order and the very
    // symbols of its scope, its constant's value and its array's storage.
    SymbolScope* p = scope->children.get(u"Π");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, SymbolScopeType::Procedure);
    const auto* procedure = scope->resolve<ProcedureSymbol>(u"Π");
    ASSERT_EQ(procedure->args.size(), 2u);
    // The parameter list holds the very symbols of Π's scope, in header order Α, Β, even though Β
    // is declared first; Β's real type comes from its declaration.
    EXPECT_EQ(procedure->args[0].get(), p->resolve(u"Α"));
    EXPECT_EQ(procedure->args[1].get(), p->resolve(u"Β"));
    EXPECT_EQ(procedure->args[1]->typePtr(), KUVReal::type());
    EXPECT_EQ(procedure->start, positionOf(a->source, "Π(Α"));
    EXPECT_EQ(p->resolveValueThisScopeOnly(u"Κ").number(), 3);
    EXPECT_TRUE(p->resolveValueThisScopeOnly(u"Τοπική").isArray());
    // Slots among the procedure's variables and constants: variables first, as declared.
    EXPECT_EQ(p->resolve<VariableSymbol>(u"Β")->slot, 0);
    EXPECT_EQ(p->resolve<VariableSymbol>(u"Α")->slot, 1);
    EXPECT_EQ(p->resolve<VariableSymbol>(u"Κ")->slot, 3);

    SymbolScope* f = scope->children.get(u"Φ");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, SymbolScopeType::Function);
    const auto* function = scope->resolve<FunctionSymbol>(u"Φ");
    EXPECT_EQ(function->returnType, KUVInteger::type());
    // A program function carries no overloads.
    EXPECT_TRUE(function->overloads.empty());
    EXPECT_EQ(function->args[0].get(), f->resolve(u"Ν"));
}

// Collects the nodes of the tree, first one of a kind whose text field matches.
template <class T>
T* findNode(AST* node, std::u16string_view name, int occurrence = 1) {
    std::vector<AST*> stack{node};
    std::vector<T*> found;
    std::vector<AST*> order;
    // Pre-order, children in order.
    std::function<void(AST*)> walk = [&](AST* n) {
        // Only nodes of the requested kind are considered. Kinds without a `name` field are
        // skipped at compile time.
        if (auto* t = n->as<T>()) {
            if constexpr (requires { t->name; }) {
                // `name` is either the text itself or a pointer to a node holding the text. The
                // branch is chosen at compile time from the field's type, and either way the match
                // is exact.
                if constexpr (std::is_same_v<decltype(t->name), std::u16string>) {
                    if (t->name == name) found.push_back(t);
                } else if (t->name->name == name) {
                    found.push_back(t);
                }
            }
        }
        // Recurses into children in order, which gives a pre-order walk, so `occurrence` counts
        // matches in source order.
        for (AST* c : n->children) walk(c);
    };
    walk(node);
    // `occurrence` counts from 1. Asking for more matches than exist returns nullptr, not an
    // out-of-range access.
    return static_cast<int>(found.size()) >= occurrence ? found[occurrence - 1] : nullptr;
}

TEST(SymbolBuilder, RecordsResolutionsOnTheNodes) {
    auto a = analyzeSource(program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\n", "  ΚΑΛΕΣΕ Π(Χ, 2.5)\n  Χ <- Φ(5) + Α_Τ(-2)\n",
                                   kProcedure + kFunction));
    ASSERT_FALSE(a->error) << a->errorText();
    SymbolScope* scope = a->programScope();
    SymbolScope* p = scope->children.get(u"Π");

    // Π's call from the main program resolves to Π's symbol, found in the program's scope.
    auto* call = findNode<ProcedureCallAST>(a->program, u"Π");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->resolvedSymbol, scope->resolve(u"Π"));
    EXPECT_EQ(call->resolvedScope, scope);
    // A built-in call resolves to the library symbol, in the root scope.
    auto* builtin = findNode<FunctionCallAST>(a->program, u"Α_Τ");
    EXPECT_EQ(builtin->resolvedSymbol, a->root->resolve(u"Α_Τ"));
    EXPECT_EQ(builtin->resolvedScope, a->root.get());

    // Inside Π: Χ is the main program's, Α and Κ the procedure's own.
    auto* procedure = a->program->declarations.back()->as<FunctionDeclarationAST>();
    ASSERT_NE(procedure, nullptr);
    auto* pDecl = a->program->declarations[a->program->declarations.size() - 2]->as<ProcedureDeclarationAST>();
    ASSERT_NE(pDecl, nullptr);
    EXPECT_EQ(pDecl->scope, p);
    // (The body's first statement is the empty one that ends the ΑΡΧΗ line.)
    auto* assignment = pDecl->statementList.at(1)->as<AssignmentAST>();
    ASSERT_NE(assignment, nullptr);
    auto* target = assignment->left()->as<VariableAST>();
    EXPECT_EQ(target->resolvedScope, p);
    auto* sum = assignment->right()->as<PlusAST>();
    // Κ resolves to Π's own constant, while Χ, which Π does not declare, resolves in the program's
    // scope.
    EXPECT_EQ(sum->left()->as<VariableAST>()->resolvedSymbol, p->resolve(u"Κ"));
    EXPECT_EQ(sum->right()->as<VariableAST>()->resolvedScope, scope);
    // The header's parameter node resolves to the local variable that declares it.
    EXPECT_EQ(pDecl->args[0]->resolvedSymbol, p->resolve(u"Α"));

    // Inside Φ: the assignment to Φ resolves to the function itself; the recursive call too.
    auto* results = findNode<VariableAST>(procedure, u"Φ");
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->resolvedSymbol->is<FunctionSymbol>());
    // The recursive call inside the body is the only call named Φ in that subtree.
    auto* recursive = findNode<FunctionCallAST>(procedure, u"Φ");
    EXPECT_EQ(recursive->resolvedSymbol, scope->resolve(u"Φ"));
}

TEST(SymbolBuilder, NamesInArraySizesResolveWhereTheArrayIsDeclared) {
    // The run evaluates a size that is not an integer from its expression; its names must mean
    // the declaring block's constants, even when the element is used in another scope.
    auto a = analyzeSource(program("ΣΤΑΘΕΡΕΣ\n  Σ = 2.5\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α[Σ]\n", "  Α[1] <- 1\n",
                                   "ΔΙΑΔΙΚΑΣΙΑ Ρ\nΣΤΑΘΕΡΕΣ\n  Σ = 3\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Β[Σ + Α_Μ(0.5)]\n"
                                   "ΑΡΧΗ\n  Α[1] <- Σ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"));
    ASSERT_FALSE(a->error) << a->errorText();
    SymbolScope* scope = a->programScope();
    const auto* array = scope->resolve<VariableSymbol>(u"Α");
    // Α's size expression keeps its VariableAST, resolved to the main program's Σ (2.5), not to
    // Ρ's Σ (3), even though Ρ's body also assigns to Α.
    auto* size = array->dimensionLength->at(0)->as<VariableAST>();
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->resolvedSymbol, scope->resolve(u"Σ"));
    EXPECT_EQ(size->resolvedScope, scope);

    SymbolScope* r = scope->children.get(u"Ρ");
    // Inside Ρ, the size of Β uses Ρ's own Σ, and the built-in in the same size resolves in the
    // root scope.
    auto* sum = r->resolve<VariableSymbol>(u"Β")->dimensionLength->at(0)->as<PlusAST>();
    EXPECT_EQ(sum->left()->as<VariableAST>()->resolvedSymbol, r->resolve(u"Σ"));
    EXPECT_EQ(sum->right()->as<FunctionCallAST>()->resolvedScope, a->root.get());
}

TEST(SymbolBuilder, AcceptedUses) {
    const char* rows[] = {
        // Calls to subprograms declared further down, recursion, procedures calling procedures.
        "ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\nΑΡΧΗ\n  ΚΑΛΕΣΕ Π1()\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Π1\nΑΡΧΗ\n  ΚΑΛΕΣΕ Π2(1)\n  ΚΑΛΕΣΕ Π1()\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Π2(Α)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\n  Χ <- Α\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n",
        // A subprogram may declare a name the program declares; a function without parameters.
        "ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\nΑΡΧΗ\n  Χ <- Φ()\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ\nΑΡΧΗ\n  Χ <- 2\n  Φ <- Χ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
        // Names in any case and accent; a built-in hidden by a program function.
        "ΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Άλφα\nΑΡΧΗ\n  αλφα <- ημ(ΑΛΦΑ)\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΣΥΝΑΡΤΗΣΗ ΗΜ(Χ): ΠΡΑΓΜΑΤΙΚΗ\nΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: Χ\nΑΡΧΗ\n  ημ <- Χ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
    };
    // Each row is a whole program apart from its header, which is prefixed here, and each must
    // pass analysis with no error.
    for (const char* body : rows) expectAccepted(std::string("ΠΡΟΓΡΑΜΜΑ Prog\n") + body);
}

TEST(SymbolBuilder, Errors) {
    // Supplies a plain variable Χ and a three-element array Πίν for the statements below.
    const std::string var = "ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Χ, Πίν[3]\n";
    // A procedure Π with one parameter, for the cases on clashes and argument counts.
    const std::string proc = "ΔΙΑΔΙΚΑΣΙΑ Π(Α)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";
    const std::string func = "ΣΥΝΑΡΤΗΣΗ Φ(Α): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\n  Φ <- Α\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";
    // Wraps declarations and statements in a function Γ that ends by assigning its result, so the
    // only error is the one a case introduces.
    auto inFunction = [](const std::string& declarations, const std::string& statements) {
        return "ΣΥΝΑΡΤΗΣΗ Γ: ΑΚΕΡΑΙΑ\n" + declarations + "ΑΡΧΗ\n" + statements + "  Γ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";
    };
    // Ordinary names clash and resolve regardless of case (π and Π), yet a parameter must be
    // declared with its exact spelling and accent. In the main program the clash is reported at
    // the variable; in a subprogram it is reported at the constant, since there variables are
    // declared first. A procedure call inside a function is rejected even in a dead branch and
    // before its argument ω is resolved. For a function call, argument errors come first, and
    // subprogram bodies are checked before the main statements.
    const ErrorCase cases[] = {
        // Declarations.
        {"variable named like a subprogram", program("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: π\n", "", proc),
         "Το αναγνωριστικό 'π' χρησιμοποιείται ήδη", "π"},
        {"subprogram named like the program", program("", "", "ΔΙΑΔΙΚΑΣΙΑ prog\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Το αναγνωριστικό 'prog' χρησιμοποιείται ήδη", "prog"},
        {"two subprograms of one name", program("", "", proc + "ΣΥΝΑΡΤΗΣΗ π: ΑΚΕΡΑΙΑ\nΑΡΧΗ\n  π <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Το αναγνωριστικό 'π' χρησιμοποιείται ήδη", "π:"},
        {"main variable clashing with a constant", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: κ\n", ""),
         "Το αναγνωριστικό 'κ' χρησιμοποιείται ήδη", "κ\n"},
        {"subprogram constant clashing with a variable (constants come second there)",
         program("", "", "ΔΙΑΔΙΚΑΣΙΑ Ρ\nΣΤΑΘΕΡΕΣ\n  Κ = 1\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: κ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Το αναγνωριστικό 'Κ' χρησιμοποιείται ήδη", "Κ = 1"},
        {"function local named like the function",
         program("", "", "ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: φ\nΑΡΧΗ\n  φ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Το αναγνωριστικό 'φ' χρησιμοποιείται ήδη", "φ\n"},
        {"parameter spelled differently", program("", "", "ΔΙΑΔΙΚΑΣΙΑ Ρ(α)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Η παράμετρος α δεν ορίζεται στο τμήμα δηλώσεων της διαδικασίας", "α"},
        {"parameter accent differs", program("", "", "ΔΙΑΔΙΚΑΣΙΑ Ρ(Άλφα)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Αλφα\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Η παράμετρος Άλφα δεν ορίζεται στο τμήμα δηλώσεων της διαδικασίας", "Άλφα"},
        {"parameter declared only as a constant",
         program("", "", "ΣΥΝΑΡΤΗΣΗ Ζ(Κ): ΑΚΕΡΑΙΑ\nΣΤΑΘΕΡΕΣ\n  Κ = 1\nΑΡΧΗ\n  Ζ <- Κ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Η παράμετρος Κ δεν ορίζεται στο τμήμα δηλώσεων της συνάρτησης", "Κ"},
        {"parameter not declared", program("", "", "ΣΥΝΑΡΤΗΣΗ Ζ(Α, Β): ΑΚΕΡΑΙΑ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\nΑΡΧΗ\n  Ζ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Η παράμετρος Β δεν ορίζεται στο τμήμα δηλώσεων της συνάρτησης", "Β"},
        // Names in statements.
        {"undeclared name", program(var, "  Χ <- ω + 1\n"), "Η μεταβλητή ω χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", "ω"},
        {"undeclared counter", program(var, "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Η μεταβλητή ι χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", "ι ΑΠΟ"},
        {"undeclared array", program(var, "  ΓΡΑΨΕ Β[1]\n"), "Η μεταβλητή Β χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", "Β["},
        {"function name read inside the function", program(var, "", inFunction("", "  Χ <- γ\n")),
         "Το αναγνωριστικό 'γ' τύπου Συνάρτηση δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "γ"},
        {"function name assigned in the main program", program(var, "  Φ <- 3\n", func),
         "Το αναγνωριστικό 'Φ' τύπου Συνάρτηση δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "Φ <- 3"},
        {"function name assigned in another function", program(var, "", func + inFunction("", "  Φ <- 3\n")),
         "Το αναγνωριστικό 'Φ' τύπου Συνάρτηση δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "Φ <- 3"},
        {"procedure name written", program(var, "  ΓΡΑΨΕ π\n", proc),
         "Το αναγνωριστικό 'π' τύπου Διαδικασία δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "π"},
        {"program name as counter", program(var, "  ΓΙΑ Prog ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Το αναγνωριστικό 'Prog' τύπου Πρόγραμμα δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "Prog", 2},
        {"built-in as array", program(var, "  Χ <- ΗΜ[1]\n"),
         "Το αναγνωριστικό 'ΗΜ' τύπου Συνάρτηση δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση", "ΗΜ"},
        {"constant assigned", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1\n", "  κ <- 2\n"), "Δεν μπορώ να αναθέσω τιμή σε σταθερά", "κ"},
        {"constant read", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1\n" + var, "  ΔΙΑΒΑΣΕ Χ, κ\n"), "Δεν μπορώ να διαβάσω σταθερή τιμή", "κ"},
        {"constant as loop counter", program("ΣΤΑΘΕΡΕΣ\n  Κ = 1\n", "  ΓΙΑ κ ΑΠΟ 1 ΜΕΧΡΙ 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"),
         "Δεν μπορώ να αναθέσω τιμή σε σταθερά", "κ"},
        // Function calls.
        {"undeclared function", program(var, "  Χ <- Ω(1)\n"), "Δεν έχει οριστεί συνάρτηση με όνομα Ω", "Ω"},
        {"procedure in an expression", program(var, "  Χ <- π(1)\n", proc),
         "Η διαδικασία 'π' μπορεί να καλεστεί μόνο με την εντολή ΚΑΛΕΣΕ και όχι μεσα σε μια έκφραση", "π"},
        {"variable called", program(var, "  Χ <- χ(1)\n"), "Δεν μπορώ να καλέσω την μεταβλητή 'χ'", "χ"},
        {"array called", program(var, "  Χ <- Πίν(1)\n"), "Δεν μπορώ να καλέσω την μεταβλητή 'Πίν'", "Πίν(", 1},
        {"program called", program(var, "  Χ <- Prog()\n"),
         "Δεν μπορώ να καλέσω το αναγνωριστικό 'Prog' τύπου Πρόγραμμα μέσα σε έκφραση", "Prog()"},
        {"too many arguments", program(var, "  Χ <- Α_Μ(1, 2)\n"), "Περίμενα 1 παράμετρο συνάρτησης αλλά έλαβα 2", "Α_Μ"},
        {"too few arguments", program(var, "  Χ <- Τ_Α(1)\n"), "Περίμενα 2 παραμέτρους συνάρτησης αλλά έλαβα 1", "Τ_Α"},
        {"arguments to a function without parameters",
         program(var, "  Χ <- Ζ(1)\n", "ΣΥΝΑΡΤΗΣΗ Ζ: ΑΚΕΡΑΙΑ\nΑΡΧΗ\n  Ζ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"),
         "Περίμενα 0 παραμέτρους συνάρτησης αλλά έλαβα 1", "Ζ(1)"},
        {"argument errors come first", program(var, "  Χ <- Ω(ψ)\n"),
         "Η μεταβλητή ψ χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", "ψ"},
        // Procedure calls.
        {"procedure called in a function, in a branch never taken",
         program(var, "", proc + inFunction("ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: Α\n", "  ΑΝ ΨΕΥΔΗΣ ΤΟΤΕ\n    ΚΑΛΕΣΕ Π(ω)\n  ΤΕΛΟΣ_ΑΝ\n")),
         "Δεν επιτρέπεται κάλεσμα διαδικασίας μέσα σε συνάρτηση", "Π(ω"},
        {"undeclared procedure", program(var, "  ΚΑΛΕΣΕ Ω(1)\n"), "Δεν έχει οριστεί διαδικασία με όνομα Ω", "Ω"},
        {"function called as procedure", program(var, "  ΚΑΛΕΣΕ φ(1)\n", func),
         "Η εντολή ΚΑΛΕΣΕ μπορεί να χρησιμοποιηθεί μόνο με παράμετρο μια διαδικασία, αλλά έλαβα παράμετρο 'φ' τύπου Συνάρτηση", "φ"},
        {"array called as procedure", program(var, "  ΚΑΛΕΣΕ Πίν(1)\n"),
         "Η εντολή ΚΑΛΕΣΕ μπορεί να χρησιμοποιηθεί μόνο με παράμετρο μια διαδικασία, αλλά έλαβα παράμετρο 'Πίν' τύπου Πίνακας", "Πίν(", 1},
        {"variable called as procedure", program(var, "  ΚΑΛΕΣΕ Χ()\n"),
         "Η εντολή ΚΑΛΕΣΕ μπορεί να χρησιμοποιηθεί μόνο με παράμετρο μια διαδικασία, αλλά έλαβα παράμετρο 'Χ' τύπου Μεταβλητή", "Χ()"},
        {"procedure with too few arguments", program(var, "  ΚΑΛΕΣΕ Π()\n", proc),
         "Περίμενα 1 παράμετρο διαδικασίας αλλά έλαβα 0", "Π()"},
        {"procedure with too many arguments", program(var, "  ΚΑΛΕΣΕ Π(1, 2)\n", proc),
         "Περίμενα 1 παράμετρο διαδικασίας αλλά έλαβα 2", "Π(1"},
        // Subprogram bodies are checked before the main statements.
        {"subprogram first", program(var, "  Χ <- ω\n", "ΔΙΑΔΙΚΑΣΙΑ Ρ\nΑΡΧΗ\n  Χ <- ψ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"),
         "Η μεταβλητή ψ χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί", "ψ"},
    };
    // Every case is analysed separately and must fail with its own message at its own position.
    for (const ErrorCase& c : cases) expectError(c);
}

}  // namespace
}  // namespace kuv::testing
