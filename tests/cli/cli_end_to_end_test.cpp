// zentavir-cli against a running zentavir-service: the whole road of one press, both programs
// real, over loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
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
