// zentavir-cli against a running zentavir-service: the whole road of one press, both programs
// real, over loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/service_process.h"
#include "tests/reactions/reactions_table.h"

namespace zentavir::balancer {
namespace {

support::Finished RunCli(unsigned port, const std::string& reaction) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    return support::RunToEnd(ZENTAVIR_CLI_PATH, {reaction},
                             {{"ZENTAVIR_BALANCE_HOST", host}, {"ZENTAVIR_HOME_HOST", host}});
}

support::Finished RunCliExplaining(unsigned port, const std::vector<std::string>& arguments,
                                   const std::string& worksheet = {}) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> with_flag = {"--explain"};
    with_flag.insert(with_flag.end(), arguments.begin(), arguments.end());
    return support::RunToEnd(ZENTAVIR_CLI_PATH, with_flag,
                             {{"ZENTAVIR_BALANCE_HOST", host}, {"ZENTAVIR_HOME_HOST", host}},
                             worksheet);
}

// The notebooks, worked out by hand: KMnO4 takes 5 e per Mn (+7 → +2), two Cl of HCl give 2 e
// for a Cl2; 10 over the equation. NH4NO3: N −3 → +1 gives 4, N +5 → +1 takes 4.
constexpr const char* kPermanganate =
    "2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O\n"
    "Mn(+7) + 5e \u2192 Mn(+2)   | 2 | восстановление, KMnO4 \u2014 окислитель\n"
    "2Cl(-1) \u2212 2e \u2192 Cl2(0)  | 5 | окисление, HCl \u2014 восстановитель\n"
    "Наименьшее общее кратное: 10; уравнение передаёт 10 электронов.\n"
    "Тип: межмолекулярная окислительно-восстановительная реакция.\n";
constexpr const char* kNitrate =
    "NH4NO3=N2O+2H2O\n"
    "N(+5) + 4e \u2192 N(+1)  | 1 | восстановление, NH4NO3 \u2014 окислитель\n"
    "N(-3) \u2212 4e \u2192 N(+1)  | 1 | окисление, NH4NO3 \u2014 восстановитель\n"
    "Наименьшее общее кратное: 4; уравнение передаёт 4 электрона.\n"
    "Тип: реакция конпропорционирования.\n";
constexpr const char* kNeutralisation =
    "NaOH+HCl=NaCl+H2O\n"
    "Степени окисления не меняются: реакция не окислительно-восстановительная.\n";

TEST(CliEndToEnd, ExplainsEachBalanceAsANotebookHasIt) {
    ServiceProcess service;
    struct Case {
        const char* typed;
        std::string out;
        int exit_code;
    };
    for (const Case& c :
         {Case{"KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O", kPermanganate, 0},
          Case{"NH4NO3=N2O+H2O", kNitrate, 0}, Case{"NaOH+HCl=NaCl+H2O", kNeutralisation, 0},
          // Refused: nothing to explain.
          Case{"H2+O2=H2Q", "Fail\n", 1}}) {
        const support::Finished outcome = RunCliExplaining(service.port(), {c.typed});
        EXPECT_EQ(outcome.out, c.out) << c.typed << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.typed;
    }
    // A worksheet: each line's block ends with an empty line, a blank line's too.
    const support::Finished sheet =
        RunCliExplaining(service.port(), {}, "NH4NO3=N2O+H2O\n\nH2+O2=H2Q\nNaOH+HCl=NaCl+H2O\n");
    EXPECT_EQ(sheet.out, std::string(kNitrate) + "\n" + "\n" + "Fail\n\n" + kNeutralisation + "\n");
    EXPECT_EQ(sheet.exit_code, 1) << sheet.err;
}

TEST(CliEndToEnd, BalancesEveryTableRowThroughTheService) {
    ServiceProcess service;
    for (const ReactionRow& row : ReactionRows()) {
        const support::Finished outcome = RunCli(service.port(), row.reaction);
        EXPECT_EQ(outcome.out, row.expected + "\n") << row.reaction << outcome.err;
        EXPECT_EQ(outcome.exit_code, row.expected == "Fail" ? 1 : 0) << row.reaction;
    }
}

TEST(CliEndToEnd, BalancesTheWholeTableAsOneWorksheet) {
    ServiceProcess service;
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    std::string worksheet, expected;
    bool any_fail = false;
    for (const ReactionRow& row : ReactionRows()) {
        worksheet += row.reaction + "\n";
        expected += row.expected + "\n";
        any_fail = any_fail || row.expected == "Fail";
    }
    const support::Finished outcome = support::RunToEnd(
        ZENTAVIR_CLI_PATH, {}, {{"ZENTAVIR_BALANCE_HOST", host}, {"ZENTAVIR_HOME_HOST", host}},
        worksheet);
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.exit_code, any_fail ? 1 : 0) << outcome.err;
}

TEST(CliEndToEnd, WhatUsersTypeAsTheyTypeIt) {
    ServiceProcess service;
    struct Case {
        const char* typed;
        const char* shown;
        int exit_code;
    };
    for (const Case& c :
         {Case{"KNO3+S+C=K2S+N2+CO2", "2KNO3+S+3C=K2S+N2+3CO2", 0},
          Case{"CuSO4·5H2O = CuSO4 + H2O", "CuSO4(H2O)5=CuSO4+5H2O", 0},
          Case{"K3[Fe(CN)6] + KOH -> K4[Fe(CN)6] + O2 + H2O",
               "4K3(Fe(CN)6)+4KOH=4K4(Fe(CN)6)+O2+2H2O", 0},
          Case{"2H2(g) + O2(g) = H2O(l)", "2H2+O2=2H2O", 0},
          // Cyrillic Н and О, which look like H and O, sent in Windows-1251.
          Case{"Н2+О2=Н2О", "2H2+O2=2H2O", 0},
          // A zero typed for the letter O would read as C2 and balance wrongly.
          Case{"CH4+O2=C02+H2O", "Fail", 1},
          // The field's first text, and charges, which the tool cannot show: refused.
          Case{"Введите реакцию сюда", "Fail", 1}, Case{"Fe3+ + e = Fe2+", "Fail", 1},
          Case{"Fe{3+} + e = Fe{2+}", "Fail", 1}}) {
        const support::Finished outcome = RunCli(service.port(), c.typed);
        EXPECT_EQ(outcome.out, std::string(c.shown) + "\n") << c.typed << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.typed;
    }
}

// Characters that Windows-1251 lacks reach the service in the plain form it reads, where
// they used to become "?".
TEST(CliEndToEnd, CharactersBeyondTheCodePage) {
    ServiceProcess service;
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {
             Case{"H₂+O₂=H₂O", "2H2+O2=2H2O"},
             Case{"Ca(OH)2 + CO2 → CaCO3 + H2O", "Ca(OH)2+CO2=CaCO3+H2O"},
             Case{"N2+H2⇌NH3", "N2+3H2=2NH3"},
             Case{"Zn+HCl=ZnCl2+H2↑", "Zn+2HCl=ZnCl2+H2"},
             Case{"AgNO3+NaCl=AgCl↓+NaNO3", "AgNO3+NaCl=AgCl+NaNO3"},
             Case{"C₂H₅OH + O₂ ⟶ CO₂ + H₂O", "C2H5OH+3O2=2CO2+3H2O"},
             Case{"CuSO4∙5H2O = CuSO4 + H2O", "CuSO4(H2O)5=CuSO4+5H2O"},
             Case{"CuSO4⋅5H2O ⇒ CuSO4 + H2O", "CuSO4(H2O)5=CuSO4+5H2O"},
             // Held by the code page, sent as its own byte, read as "-" by the service.
             Case{"H2 + O2 –> H2O", "2H2+O2=2H2O"},
         }) {
        const support::Finished outcome = RunCli(service.port(), c.typed);
        EXPECT_EQ(outcome.out, std::string(c.shown) + "\n") << c.typed << outcome.err;
        EXPECT_EQ(outcome.exit_code, 0) << c.typed;
    }
}

// Every notation of charges and the electron that the web page reads, sent through the tool's
// request form, which writes "+" as " + ": the service reads the charges and its page gives
// the tool the answer it has for ions, the reason that sends them to the web page, with the
// balance they get there as the hint.
TEST(CliEndToEnd, IonsInEveryNotationThroughTheToolsRequest) {
    ServiceProcess service;
    struct Case {
        const char* typed;
        const char* charged;   // as the reason names the charged species
        const char* equation;  // the balance that the hint gives
    };
    for (const Case& c : {
             Case{"Fe{3+}+e=Fe{2+}", "Fe{3+}, e, Fe{2+}", "Fe{3+}+e=Fe{2+}"},
             Case{"Fe^3+ + e^- = Fe^2+", "Fe^3+, e, Fe^2+", "Fe{3+}+e=Fe{2+}"},
             Case{"Fe^{3+} + e{-} = Fe^{2+}", "Fe^{3+}, e, Fe^{2+}", "Fe{3+}+e=Fe{2+}"},
             Case{"Fe³⁺ + e⁻ = Fe²⁺", "Fe{3+}, e, Fe{2+}", "Fe{3+}+e=Fe{2+}"},
             Case{"Al{+3} + e- = Al", "Al{+3}, e", "Al{3+}+3e=Al"},
             Case{"Fe^+3 + e = Fe", "Fe^+3, e", "Fe{3+}+3e=Fe"},
             Case{"H^+ + OH^- = H2O", "H^+, OH^-", "H{+}+OH{-}=H2O"},
             Case{"Ba{2+} + SO4{2-} = BaSO4↓", "Ba{2+}, SO4{2-}", "Ba{2+}+SO4{2-}=BaSO4"},
             Case{"Cu = Cu^2+ + 2e-", "Cu^2+, e", "Cu=Cu{2+}+2e"},
             Case{"Cu{2+} + е = Cu", "Cu{2+}, e", "Cu{2+}+2e=Cu"},  // a Cyrillic е
             Case{"MnO4{-}+Fe{2+}+H{+}=Mn{2+}+Fe{3+}+H2O", "MnO4{-}, Fe{2+}, H{+}, Mn{2+}, Fe{3+}",
                  "MnO4{-}+5Fe{2+}+8H{+}=Mn{2+}+5Fe{3+}+4H2O"},
         }) {
        const support::Finished outcome = RunCli(service.port(), c.typed);
        EXPECT_EQ(outcome.out, "Fail\n") << c.typed;
        EXPECT_EQ(outcome.exit_code, 1) << c.typed;
        EXPECT_EQ(outcome.err, std::string("error: Уравнять не удалось: заряды (") + c.charged +
                                   ") программа показать не может: ионы и электроны с зарядами "
                                   "показывает веб-страница сервиса.\nИоны и электроны уравнивает "
                                   "веб-страница: " +
                                   c.equation + "\n")
            << c.typed;
    }
    // Charges that do not balance get the reason of the balance, as on the web page.
    const support::Finished outcome = RunCli(service.port(), "Fe{3+}=Fe{2+}");
    EXPECT_EQ(outcome.exit_code, 1);
    // A reason that ends in a question mark takes no full stop after it.
    EXPECT_EQ(outcome.err,
              "error: Уравнять не удалось: атомы уравниваются, а заряды (Fe{3+} и Fe{2+}) — нет: "
              "не хватает электронов (e) или другого иона?\n");
}

// The service's hint follows its reason: for a slip, and for a charge written without braces
// only the reading of its digits that balances.
// The completions of a medium are in the reason the command line prints.
TEST(CliEndToEnd, PrintsTheCompletionsOfTheMediumInTheReason) {
    ServiceProcess service;
    const support::Finished outcome = RunCli(service.port(), "Cu+HNO3=Cu(NO3)2+NO");
    EXPECT_EQ(outcome.out, "Fail\n");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("не хватает воды — 3Cu+8HNO3=3Cu(NO3)2+2NO+4H2O."),
              std::string::npos)
        << outcome.err;
}

TEST(CliEndToEnd, PrintsTheHintAfterTheReasonInAWorksheetToo) {
    ServiceProcess service;
    struct Case {
        const char* typed;
        const char* hint;  // "" when none is due
    };
    const Case cases[] = {
        {"H2+O2=H20", "Может быть, вы имели в виду H2O?"},
        {"CH4+O2=C02+H2O", "Может быть, вы имели в виду CO2?"},
        {"h2o=h2+o2", "Может быть, вы имели в виду H2O?"},
        {"NaCL=Na+Cl2", "Может быть, вы имели в виду NaCl?"},
        {"MnO4-+H++e=Mn2++H2O", "Может быть, вы имели в виду MnO4{-}, H{+}, Mn{2+}?"},
        {"SO42-+Ba2+=BaSO4", "Может быть, вы имели в виду SO4{2-}, Ba{2+}?"},
        {"Fe3+ = Fe2+", ""},
    };
    const std::string reason = "error: Уравнять не удалось: ";
    std::string worksheet, expected_err;
    int line = 0;
    for (const Case& c : cases) {
        const support::Finished outcome = RunCli(service.port(), c.typed);
        EXPECT_EQ(outcome.out, "Fail\n") << c.typed;
        EXPECT_EQ(outcome.exit_code, 1) << c.typed;
        EXPECT_TRUE(outcome.err.starts_with(reason)) << outcome.err;
        const std::size_t reason_end = outcome.err.find('\n');
        const std::string after = outcome.err.substr(reason_end + 1);
        EXPECT_EQ(after, *c.hint == '\0' ? "" : std::string(c.hint) + "\n") << c.typed;
        // Never a guess that does not balance: no reading of the digits is suggested.
        EXPECT_EQ(outcome.err.find("MnO{4-}"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("SO{42-}"), std::string::npos) << outcome.err;

        worksheet += std::string(c.typed) + "\n";
        const std::string number = "line " + std::to_string(++line) + ": ";
        expected_err += number + outcome.err.substr(0, reason_end + 1);
        if (*c.hint != '\0') expected_err += number + c.hint + "\n";
    }
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    const support::Finished outcome = support::RunToEnd(
        ZENTAVIR_CLI_PATH, {}, {{"ZENTAVIR_BALANCE_HOST", host}, {"ZENTAVIR_HOME_HOST", host}},
        worksheet);
    std::string expected_out;
    for (std::size_t i = 0; i < std::size(cases); ++i) expected_out += "Fail\n";
    EXPECT_EQ(outcome.out, expected_out);
    EXPECT_EQ(outcome.err, expected_err);
    EXPECT_EQ(outcome.exit_code, 1);
}

// A class's zentavir-service answers the home visit too: one variable is enough, either one.
TEST(CliEndToEnd, OneVariableNamesTheServiceForBoth) {
    ServiceProcess service;
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    for (const char* variable : {"ZENTAVIR_BALANCE_HOST", "ZENTAVIR_HOME_HOST"}) {
        const char* other = std::string_view(variable) == "ZENTAVIR_BALANCE_HOST"
                                ? "ZENTAVIR_HOME_HOST"
                                : "ZENTAVIR_BALANCE_HOST";
        const support::Finished outcome = support::RunToEnd(
            ZENTAVIR_CLI_PATH, {"H2+O2=H2O"}, {{variable, host}, {other, std::nullopt}});
        EXPECT_EQ(outcome.out, "2H2+O2=2H2O\n") << variable << ": " << outcome.err;
        EXPECT_EQ(outcome.exit_code, 0) << variable;
    }
}

TEST(CliEndToEnd, StoppedServiceIsAnError) {
    unsigned port = 0;
    {
        ServiceProcess service;
        port = service.port();
        service.Stop(SIGTERM);
    }
    const support::Finished outcome = RunCli(port, "H2+O2=H2O");
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err, "");
}

}  // namespace
}  // namespace zentavir::balancer
