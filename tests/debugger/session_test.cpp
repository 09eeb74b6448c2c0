// The worker session against a scripted transport: which offers pause, in which mode, with which
// snapshot; the messages of reads, data and results lists; how a run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol_support.h"

namespace kuv {
namespace {

using testing::glossaRun;
using testing::resume;
using testing::rowsText;
using testing::ScriptedTransport;
using testing::Sent;

// Converts UTF-16 text from the sent messages to UTF-8 so assertions can compare it with narrow
// literals.
std::string utf8(const std::u16string& s) { return utf16ToUtf8(s); }

// Where each pause happened: "line@depth".
std::vector<std::string> pauses(const ScriptedTransport& t) {
    std::vector<std::string> out;
    // One entry per "paused" message, in the order they were sent; the line is dereferenced, so
    // every paused message is expected to carry one.
    for (const Sent& s : t.of("paused")) out.push_back(std::to_string(*s.line) + "@" + std::to_string(s.depth));
    return out;
}

std::u16string lines(std::initializer_list<const char*> source) {
    std::string text;
    for (const char* line : source) text += std::string(line) + "\n";
    return utf8ToUtf16(text);
}

const std::u16string kArrays = lines({
    "ΠΡΟΓΡΑΜΜΑ Δοκιμή",            // 0
    "ΣΤΑΘΕΡΕΣ",                    // 1
    "  Κ = 3",                     // 2
    "  Λ = 'α'",                   // 3
    "ΜΕΤΑΒΛΗΤΕΣ",                  // 4
    "  ΑΚΕΡΑΙΕΣ: χ, ψ",            // 5
    "  ΠΡΑΓΜΑΤΙΚΕΣ: Π[4], Τ[2, 3]", // 6
    "ΑΡΧΗ",                        // 7
    "  χ <- Κ",                    // 8
    "  Π[3] <- 1.5",               // 9
    "  Π[1] <- 2",                 // 10
    "  Τ[2, 1] <- 4",              // 11
    "  Τ[1, 3] <- 5",              // 12
    "  ψ <- χ + 1",                // 13
    "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",          // 14
});

// A debug run pauses at the header before anything runs; a single "run" resume answers that pause
// and lets the program finish with no more pauses.
TEST(WorkerSession, DebugRunPausesFirstAtTheHeaderWithTheProgramScope) {
    ScriptedTransport t;
    t.script = {resume(u"run")};
    WorkerSession(t).run(glossaRun(kArrays, true));
    // ASSERT rather than EXPECT, since the next lines index the first message.
    ASSERT_EQ(t.types(), (std::vector<std::string>{"paused", "done"}));
    const Sent& header = t.sent[0];
    EXPECT_EQ(header.line, 0);
    EXPECT_EQ(header.depth, 0);
    EXPECT_FALSE(header.breakpoint);
    EXPECT_EQ(utf8(header.snapshot.name), "Δοκιμή");
    // Constants with their values, scalars empty, arrays with their sizes and no elements.
    EXPECT_EQ(rowsText(header.snapshot), "Κ=3 Λ=α χ= ψ= Π[4]{} Τ[2,3]{}");
}

TEST(WorkerSession, StepIntoVisitsEveryStatementAndShowsElementsInIndexOrder) {
    ScriptedTransport t;
    for (int i = 0; i < 8; ++i) t.script.push_back(resume(u"into"));
    WorkerSession(t).run(glossaRun(kArrays, true));
    // The header pauses at depth 0 and the main body at depth 1, one level deeper.
    EXPECT_EQ(pauses(t), (std::vector<std::string>{"0@0", "8@1", "9@1", "10@1", "11@1", "12@1", "13@1", "14@1"}));
    // At the closing line: elements ascending, row by row for two dimensions.
    EXPECT_EQ(rowsText(t.of("paused").back().snapshot), "Κ=3 Λ=α χ=3 ψ=4 Π[4]{1:2 3:1.5} Τ[2,3]{1,3:5 2,1:4}");
    EXPECT_EQ(t.types().back(), "done");
}

TEST(WorkerSession, FractionalIndexesTakeTheirPlaceInIndexOrder) {
    // An integer power with a negative exponent is an integer value holding a fraction: 2 ^ -1
    // indexes the cell 1.5 lies between 1 and 2, also in the second dimension and the first.
    ScriptedTransport t;
    t.script = {resume(u"run")};
    const std::u16string source = lines({
        "ΠΡΟΓΡΑΜΜΑ Κλάσματα",                                   // 0
        "ΜΕΤΑΒΛΗΤΕΣ",                                           // 1
        "  ΑΚΕΡΑΙΕΣ: Α[3], Β[3, 3]",                            // 2
        "ΑΡΧΗ",                                                 // 3
        "  Α[1] <- 6",                                          // 4
        "  Α[2] <- 8",                                          // 5
        "  Α[1 + 2 ^ -1] <- 7",                                 // 6
        "  Β[2, 2] <- 4",                                       // 7
        "  Β[1 + 2 ^ -1, 3] <- 3",                              // 8
        "  Β[2, 1 + 2 ^ -1] <- 2",                              // 9
        "  Β[1, 1] <- 1",                                       // 10
        "  Β[2 ^ 0, 1 + 2 ^ -2] <- 0",                          // 11
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",                                   // 12
    });
    WorkerSession(t).run(RunMessage{source, LanguageMode::glossa, false, {12}, std::nullopt});
    ASSERT_EQ(t.types(), (std::vector<std::string>{"paused", "done"}));
    // Worked order: Β's keys sort by the first index, then the second: (1,1), then (1,1.25) from 2
    // ^ 0 and 1 + 2 ^ -2, then (1.5,3), (2,1.5) and (2,2), whatever order the assignments ran in.
    EXPECT_EQ(rowsText(t.sent[0].snapshot), "Α[3]{1:6 1.5:7 2:8} Β[3,3]{1,1:1 1,1.25:0 1.5,3:3 2,1.5:2 2,2:4}");
}

TEST(WorkerSession, StepOverFromTheHeaderRunsToTheEnd) {
    ScriptedTransport t;
    // The second argument of resume is the depth of the pause being answered; "over" at the
    // header's depth 0 passes the whole body at depth 1, so no later offer pauses.
    t.script = {resume(u"over", 0)};
    WorkerSession(t).run(glossaRun(kArrays, true));
    EXPECT_EQ(t.types(), (std::vector<std::string>{"paused", "done"}));
}

TEST(WorkerSession, PlainRunPausesOnlyAtABreakpointOnTheThirdStatement) {
    ScriptedTransport t;
    t.script = {resume(u"run")};
    WorkerSession(t).run(glossaRun(kArrays, false, {10}));
    ASSERT_EQ(t.types(), (std::vector<std::string>{"paused", "done"}));
    const Sent& pause = t.sent[0];
    EXPECT_EQ(pause.line, 10);
    EXPECT_EQ(pause.depth, 1);
    EXPECT_TRUE(pause.breakpoint);
    EXPECT_EQ(rowsText(pause.snapshot), "Κ=3 Λ=α χ=3 ψ= Π[4]{3:1.5} Τ[2,3]{}");
}

TEST(WorkerSession, BreakpointsOnLinesWithoutOffersNeverPause) {
    ScriptedTransport t;
    // ΣΤΑΘΕΡΕΣ, a declaration, ΑΡΧΗ and a line beyond the program.
    WorkerSession(t).run(glossaRun(kArrays, false, {1, 5, 7, 40}));
    // Only the final message is sent, and waits stays 0, so the session never stopped to ask the
    // transport for a message.
    EXPECT_EQ(t.types(), (std::vector<std::string>{"done"}));
    EXPECT_EQ(t.waits, 0);
}

const std::u16string kCall = lines({
    "ΠΡΟΓΡΑΜΜΑ Κλήση",       // 0
    "ΜΕΤΑΒΛΗΤΕΣ",            // 1
    "  ΑΚΕΡΑΙΕΣ: α",         // 2
    "ΑΡΧΗ",                  // 3
    "  α <- 5",              // 4
    "  ΚΑΛΕΣΕ Διπλό(α)",     // 5
    "  ΓΡΑΨΕ α",             // 6
    "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",    // 7
    "",                      // 8
    "ΔΙΑΔΙΚΑΣΙΑ Διπλό(ν)",   // 9
    "ΣΤΑΘΕΡΕΣ",              // 10
    "  ΠΟΛ = 2",             // 11
    "ΜΕΤΑΒΛΗΤΕΣ",            // 12
    "  ΑΚΕΡΑΙΕΣ: ν, τ",      // 13
    "ΑΡΧΗ",                  // 14
    "  τ <- ν * ΠΟΛ",        // 15
    "  ν <- τ",              // 16
    "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ",     // 17
});

TEST(WorkerSession, StepIntoACallReachesTheProcedureHeaderOneLevelDeeper) {
    ScriptedTransport t;
    t.script = {resume(u"into"), resume(u"into"), resume(u"into"), resume(u"into"), resume(u"run")};
    WorkerSession(t).run(glossaRun(kCall, true));
    ASSERT_EQ(pauses(t), (std::vector<std::string>{"0@0", "4@1", "5@1", "9@2", "15@2"}));
    const std::vector<Sent> p = t.of("paused");
    // The call's own activation: its variables (the parameter included), then its constants;
    // the parameter is bound after the header's pause.
    EXPECT_EQ(utf8(p[3].snapshot.name), "Διπλό");
    EXPECT_EQ(rowsText(p[3].snapshot), "ν= τ= ΠΟΛ=2");
    EXPECT_EQ(rowsText(p[4].snapshot), "ν=5 τ= ΠΟΛ=2");
    EXPECT_EQ(utf8(t.of("write").at(0).text), "10");
    EXPECT_EQ(t.types().back(), "done");
}

TEST(WorkerSession, StepOverRunsThroughCallsAndReturnsToTheCaller) {
    // Over at the call's line runs the whole procedure.
    ScriptedTransport t;
    t.script = {resume(u"into"), resume(u"over", 1), resume(u"over", 1), resume(u"over", 1), resume(u"over", 1)};
    WorkerSession(t).run(glossaRun(kCall, true));
    EXPECT_EQ(pauses(t), (std::vector<std::string>{"0@0", "4@1", "5@1", "6@1", "7@1"}));

    // Over at a procedure's closing line stops at the caller's next offer; a breakpoint inside a
    // call stepped over still pauses.
    ScriptedTransport u;
    u.script = {resume(u"into"), resume(u"into"), resume(u"into"), resume(u"over", 2), resume(u"over", 2),
                resume(u"over", 2), resume(u"over", 2), resume(u"run")};
    WorkerSession(u).run(glossaRun(kCall, true));
    EXPECT_EQ(pauses(u), (std::vector<std::string>{"0@0", "4@1", "5@1", "9@2", "15@2", "16@2", "17@2", "6@1"}));

    ScriptedTransport v;
    v.script = {resume(u"into"), resume(u"over", 1), resume(u"over", 1), resume(u"run")};
    WorkerSession(v).run(glossaRun(kCall, true, {16}));
    EXPECT_EQ(pauses(v), (std::vector<std::string>{"0@0", "4@1", "5@1", "16@2"}));
    EXPECT_TRUE(v.of("paused").back().breakpoint);
}

const std::u16string kRead = lines({
    "ΠΡΟΓΡΑΜΜΑ Είσοδος",   // 0
    "ΜΕΤΑΒΛΗΤΕΣ",          // 1
    "  ΑΚΕΡΑΙΕΣ: α",       // 2
    "ΑΡΧΗ",                // 3
    "  ΔΙΑΒΑΣΕ α",         // 4
    "  α <- α + 1",        // 5
    "  ΓΡΑΨΕ 'α = ', α",   // 6
    "  ΔΙΑΒΑΣΕ",           // 7
    "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",  // 8
});

TEST(WorkerSession, MessagesWhileWaitingForInputTakeEffectAtTheNextOffer) {
    struct Case {
        const char* name;
        std::vector<IncomingMessage> script;
        std::vector<std::string> expectedPauses;
    };
    const Case cases[] = {
        {"breakpoint added", {BreakpointsMessage{{6}}, InputMessage{u"41"}, resume(u"run"), InputMessage{u""}}, {"6@1"}},
        {"mode changed to into", {resume(u"into"), InputMessage{u"41"}, resume(u"run"), InputMessage{u""}}, {"5@1"}},
        {"input ignored while paused",
         {BreakpointsMessage{{5}}, InputMessage{u"41"}, InputMessage{u"x"}, resume(u"run"), InputMessage{u""}},
         {"5@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport t;
        t.script.assign(c.script.begin(), c.script.end());
        WorkerSession(t).run(glossaRun(kRead));
        EXPECT_EQ(pauses(t), c.expectedPauses);
        const std::vector<Sent> reads = t.of("read");
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(utf8(reads[0].kind), "read");
        EXPECT_EQ(reads[0].line, 4);
        EXPECT_FALSE(reads[0].name);
        EXPECT_EQ(utf8(reads[1].kind), "enter");
        EXPECT_EQ(reads[1].line, 7);
        ASSERT_EQ(t.of("write").size(), 1u);
        EXPECT_EQ(utf8(t.of("write")[0].text), "α = 42");
        EXPECT_EQ(t.of("write")[0].newline, true);
        EXPECT_EQ(utf8(t.of("write")[0].group), "");
        EXPECT_EQ(t.types().back(), "done");
        // Every scripted message was consumed, the ignored ones included.
        EXPECT_TRUE(t.script.empty());
    }
}

TEST(WorkerSession, PseudoDataAndResultsLists) {
    const std::u16string code = lines({
        "Αλγόριθμος Άθροισμα",     // 0
        "Δεδομένα // α, β //",     // 1
        "σ <- α + β",              // 2
        "Εμφάνισε 'τέλος'",        // 3
        "Αποτελέσματα // σ, α //", // 4
        "Τέλος",                   // 5
    });
    ScriptedTransport t;
    // The two inputs answer the data list's reads for α and β, in that order.
    t.script = {InputMessage{u"2"}, InputMessage{u"3.5"}};
    RunMessage run;
    run.code = code;
    run.mode = LanguageMode::pseudo;
    run.decimalDigits = 2;
    WorkerSession(t).run(run);
    // The expected flow is the data heading, the prompt for α and its read, the prompt for β and
    // its read, the Εμφάνισε line, the results heading and one line per result, then done.
    ASSERT_EQ(t.types(),
              (std::vector<std::string>{"write", "write", "read", "write", "read", "write", "write", "write", "write", "done"}));
    // Checks one write message. newline is compared as an optional, so an absent field differs
    // from false, and group "" marks a write outside both lists.
    auto expectWrite = [&](size_t i, const char* text, std::optional<bool> newline, const char* group) {
        SCOPED_TRACE(i);
        EXPECT_EQ(utf8(t.sent[i].text), text);
        EXPECT_EQ(t.sent[i].newline, newline);
        EXPECT_EQ(utf8(t.sent[i].group), group);
    };
    expectWrite(0, "Είσοδος δεδομένων:", true, "data");
    // Prompts keep newline false, unlike the headings and the result lines.
    expectWrite(1, "α = ", false, "data");
    EXPECT_EQ(utf8(t.sent[2].kind), "data");
    EXPECT_EQ(t.sent[2].line, 1);
    EXPECT_EQ(utf8(t.sent[2].name.value_or(u"?")), "α");
    expectWrite(3, "β = ", false, "data");
    EXPECT_EQ(utf8(t.sent[4].name.value_or(u"?")), "β");
    expectWrite(5, "τέλος", true, "");
    expectWrite(6, "Έξοδος αποτελεσμάτων:", true, "results");
    // Values in the decimal setting: the sum is a real read from a decimal text.
    expectWrite(7, "σ = 5.50", true, "results");
    // Results follow the list's order, σ then α; α, read from the text "2", is also written with
    // two decimals.
    expectWrite(8, "α = 2.00", true, "results");
}

TEST(WorkerSession, EmptyDataAndResultsListsWriteNoHeading) {
    ScriptedTransport t;
    // The only script is one empty input; with both lists empty neither heading is written, and
    // the Εμφάνισε output is the only write.
    t.script = {InputMessage{u""}};
    RunMessage run;
    run.code = lines({"Αλγόριθμος Κενό", "Δεδομένα // //", "Εμφάνισε 'Ξεκινώ'", "Αποτελέσματα // //", "Τέλος"});
    run.mode = LanguageMode::pseudo;
    WorkerSession(t).run(run);
    // An empty data list waits for a line like a ΔΙΑΒΑΣΕ without targets.
    ASSERT_EQ(t.types(), (std::vector<std::string>{"read", "write", "done"}));
    EXPECT_EQ(utf8(t.sent[0].kind), "enter");
    EXPECT_EQ(utf8(t.sent[1].text), "Ξεκινώ");
}

TEST(WorkerSession, EveryRunEndsWithOneDoneOrError) {
    // A null message expects an error without comparing its text. The line is compared exactly,
    // absence included, while the column is compared only when the case gives one.
    struct Case {
        const char* name;
        std::u16string code;
        std::vector<IncomingMessage> script;
        const char* message;  // "" for done
        std::optional<int> line, column;
    };
    const std::u16string divide = lines({
        "ΠΡΟΓΡΑΜΜΑ Διαίρεση",      // 0
        "ΜΕΤΑΒΛΗΤΕΣ",              // 1
        "  ΑΚΕΡΑΙΕΣ: α",           // 2
        "ΑΡΧΗ",                    // 3
        "  α <- 0",                // 4
        "  ΓΡΑΨΕ 1 / α",           // 5
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",      // 6
    });
    const std::u16string overflow = lines({
        "ΠΡΟΓΡΑΜΜΑ Υπερχείλιση",
        "ΜΕΤΑΒΛΗΤΕΣ",
        "  ΠΡΑΓΜΑΤΙΚΕΣ: Χ",
        "ΑΡΧΗ",
        "  Χ <- 10.0",
        "  ΓΡΑΨΕ Χ ^ 400",
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",
    });
    // Input conversion reports -1 for both line and column, while 10.0 ^ 400 fails with no
    // position at all. In "  ΓΡΑΨΕ 1 / α", index 10 counting from 0 is the '/'. The completed case
    // accepts " 7 " with its surrounding spaces.
    const Case cases[] = {
        {"input conversion: no position", kRead, {InputMessage{u"δύο"}},
         "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή α αλλά έλαβα μη έγκυρη ακέραια τιμή 'δύο'", -1, -1},
        {"plain error: neither line nor column", overflow, {}, "Μη πεπερασμένο αριθμητικό αποτέλεσμα.", std::nullopt,
         std::nullopt},
        {"run-time error at its node", divide, {}, "Δεν μπορώ να διαιρέσω με το μηδέν", 5, 10},
        {"syntax error", u"ΠΡΟΓΡΑΜΜΑ\n", {}, nullptr, 1, std::nullopt},
        {"completed", kRead, {InputMessage{u" 7 "}, InputMessage{u""}}, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport t;
        t.script.assign(c.script.begin(), c.script.end());
        WorkerSession(t).run(glossaRun(c.code));
        ASSERT_FALSE(t.sent.empty());
        int finals = 0;
        // Counts the terminal messages; each comparison adds 0 or 1.
        for (const Sent& s : t.sent) finals += s.type == "done" || s.type == "error";
        EXPECT_EQ(finals, 1);
        const Sent& last = t.sent.back();
        // An empty expected message stands for a completed run, and only the final type is
        // checked.
        if (c.message && *c.message == 0) {
            EXPECT_EQ(last.type, "done");
            continue;
        }
        ASSERT_EQ(last.type, "error");
        if (c.message) {
            EXPECT_EQ(utf8(last.text), c.message);
        }
        // Compared even when absent, so a case without a line requires the error to carry none.
        EXPECT_EQ(last.line, c.line);
        if (c.column) {
            EXPECT_EQ(last.column, c.column);
        }
        // An error without a line must have no column either.
        if (!c.line) {
            EXPECT_FALSE(last.column);
        }
    }
}

TEST(WorkerSession, BadDecimalSettingFailsWithItsMessage) {
    ScriptedTransport t;
    RunMessage run = glossaRun(lines({"ΠΡΟΓΡΑΜΜΑ Α", "ΑΡΧΗ", "  ΓΡΑΨΕ 1", "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"}));
    // 16 is past the range 0 to 15 named in the message; the run fails before sending anything
    // else, and the error has no line.
    run.decimalDigits = 16;
    WorkerSession(t).run(run);
    ASSERT_EQ(t.types(), (std::vector<std::string>{"error"}));
    EXPECT_EQ(utf8(t.sent[0].text), "Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
    EXPECT_FALSE(t.sent[0].line);
}

// Every condition is evaluated and kept; the page gets the latest one before each other message.
TEST(WorkerSession, TheLatestConditionPrecedesEachOtherMessage) {
    const std::u16string code = lines({
        "ΠΡΟΓΡΑΜΜΑ Συνθήκες",      // 0
        "ΜΕΤΑΒΛΗΤΕΣ",              // 1
        "  ΑΚΕΡΑΙΕΣ: ι",           // 2
        "ΑΡΧΗ",                    // 3
        "  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2",   // 4
        "    ΑΝ ι = 2 ΤΟΤΕ",       // 5
        "      ΓΡΑΨΕ ι",           // 6
        "    ΤΕΛΟΣ_ΑΝ",            // 7
        "  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ",      // 8
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",      // 9
    });
    ScriptedTransport t;
    // No script is needed: the run reads nothing and, with debug off and no breakpoints, never
    // pauses.
    WorkerSession(t).run(glossaRun(code));
    std::vector<std::string> got;
    for (const Sent& s : t.sent)
        got.push_back(s.type == "condition" ? std::to_string(*s.line) + ":" + utf8(s.text) : s.type);
    EXPECT_EQ(got, (std::vector<std::string>{"5:ΑΛΗΘΗΣ", "write", "4:ΨΕΥΔΗΣ", "done"}));
}

// The deepest pause the page may need: 1,000 activations of a recursive procedure, each showing
// its own parameter.
TEST(WorkerSession, PausesInsideRecursionAThousandCallsDeep) {
    const std::u16string code = lines({
        "ΠΡΟΓΡΑΜΜΑ Βάθος",         // 0
        "ΑΡΧΗ",                    // 1
        "  ΚΑΛΕΣΕ Β(1)",           // 2
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ",      // 3
        "",                        // 4
        "ΔΙΑΔΙΚΑΣΙΑ Β(ν)",         // 5
        "ΜΕΤΑΒΛΗΤΕΣ",              // 6
        "  ΑΚΕΡΑΙΕΣ: ν",           // 7
        "ΑΡΧΗ",                    // 8
        "  ΑΝ ν < 1000 ΤΟΤΕ",      // 9
        "    ΚΑΛΕΣΕ Β(ν + 1)",     // 10
        "  ΑΛΛΙΩΣ",                // 11
        "    ΓΡΑΨΕ ν",             // 12
        "  ΤΕΛΟΣ_ΑΝ",              // 13
        "ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ",       // 14
    });
    ScriptedTransport t;
    t.script = {resume(u"into"), resume(u"over", 1001), resume(u"over", 1000), resume(u"run")};
    // The session runs inside the lambda on a larger stack; t is captured by reference, so the
    // messages stay in it for the checks.
    testing::onLargeStack([&] { WorkerSession(t).run(glossaRun(code, false, {12})); });
    // The breakpoint, then the closing lines stepping back out: 1001, then the caller's ΤΕΛΟΣ_ΑΝ.
    EXPECT_EQ(pauses(t), (std::vector<std::string>{"12@1001", "13@1001", "14@1001", "13@1000"}));
    const std::vector<Sent> p = t.of("paused");
    EXPECT_TRUE(p[0].breakpoint);
    EXPECT_EQ(rowsText(p[0].snapshot), "ν=1000");
    // p[3] is Β(999)'s own activation and shows its own ν.
    EXPECT_EQ(rowsText(p[3].snapshot), "ν=999");
    EXPECT_EQ(utf8(t.of("write").at(0).text), "1000");
    EXPECT_EQ(t.types().back(), "done");
}

TEST(Snapshot, WithoutAScopeIsEmpty) {
    // With null arguments takeSnapshot yields an empty name and no rows.
    const Snapshot s = takeSnapshot(nullptr, nullptr);
    EXPECT_TRUE(s.name.empty());
    EXPECT_TRUE(s.rows.empty());
}

}  // namespace
}  // namespace kuv
