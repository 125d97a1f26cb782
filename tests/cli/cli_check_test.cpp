// zentavir-cli --check against a running zentavir-service: a teacher's verdict on each equation,
// asked of the service's JSON API over loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/service_process.h"
#include "tests/loopback/loopback_server.h"

namespace zentavir::balancer {
namespace {

// The words of the equation follow --check as separate arguments. A worksheet is passed with no
// words at all. Both host variables name the same host, so the balance and the home visit go to
// one place.
support::Finished RunCheck(const std::string& host, const std::vector<std::string>& equation,
                           const std::string& worksheet = {}) {
    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), equation.begin(), equation.end());
    return support::RunToEnd(ZENTAVIR_CLI_PATH, arguments,
                             {{"ZENTAVIR_BALANCE_HOST", host}, {"ZENTAVIR_HOME_HOST", host}},
                             worksheet);
}

std::string HostOf(const ServiceProcess& service) {
    return "127.0.0.1:" + std::to_string(service.port());
}

TEST(CliCheck, OneVerdictLineForEachEquation) {
    ServiceProcess service;
    struct Case {
        std::vector<std::string> words;
        std::string out;
        int exit_code;
    };
    // Exit code 0 is kept for a correct equation; any other verdict, and an equation that cannot
    // be read, gives 1 with its text on standard output. In the unbalanced KMnO4 row 4H2O gives O
    // 4 against 2*4 = 8 and H 8 against 16, while Cl is 16 on both sides and is not named.
    for (const Case& c : {
             Case{{"2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+8H2O"}, "верно\n", 0},
             // Words joined by spaces, as typed without quotes.
             Case{{"2H2", "+", "O2", "=", "2H2O"}, "верно\n", 0},
             Case{{"4H2+2O2=4H2O"}, "можно сократить на 2\n", 1},
             Case{{"H2+0,5O2=H2O"}, "уравнено в дробных коэффициентах, умножьте на 2\n", 1},
             Case{{"4C+3O2=2CO+2CO2"},
                  "уравнено иначе, наименьшие коэффициенты: 3C+2O2=2CO+CO2\n",
                  1},
             Case{{"2KMnO4+16HCl=2KCl+2MnCl2+5Cl2+4H2O"},
                  "не уравнено: O 8 слева, 4 справа; H 16 слева, 8 справа\n",
                  1},
             Case{{"Cu+Ag{+}=Cu{2+}+Ag"}, "не уравнено: заряд 1 слева, 2 справа\n", 1},
             Case{{"H2+O2"}, "не уравнивается: между частями реакции нет «=» или стрелки.\n", 1},
         }) {
        const support::Finished outcome = RunCheck(HostOf(service), c.words);
        EXPECT_EQ(outcome.out, c.out) << c.words.front() << outcome.err;
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.words.front();
    }
}

TEST(CliCheck, AWorksheetLineForLine) {
    ServiceProcess service;
    // The first line ends in CRLF and the second is blank: the carriage return must not spoil the
    // equation, and the blank line keeps its place in the output.
    const support::Finished all_right =
        RunCheck(HostOf(service), {}, "2H2+O2=2H2O\r\n\nCH4+2O2=CO2+2H2O\n");
    EXPECT_EQ(all_right.out, "верно\n\nверно\n");
    EXPECT_EQ(all_right.exit_code, 0) << all_right.err;

    // One wrong line makes the exit code 1 but does not stop the run: the line after it still gets
    // its verdict.
    const support::Finished one_off =
        RunCheck(HostOf(service), {}, "2H2+O2=2H2O\n2H2+2O2=2H2O\nCH4+2O2=CO2+2H2O\n");
    EXPECT_EQ(one_off.out, "верно\nне уравнено: O 4 слева, 2 справа\nверно\n");
    EXPECT_EQ(one_off.exit_code, 1) << one_off.err;
}

TEST(CliCheck, AFailedRequestIsAnError) {
    // With no service behind the port the request itself fails, which is exit code 2, apart from
    // the 1 of a wrong equation.
    const std::string host = "127.0.0.1:" + std::to_string(loopback::ClosedPort());
    const support::Finished single = RunCheck(host, {"2H2+O2=2H2O"});
    EXPECT_EQ(single.exit_code, 2);
    EXPECT_EQ(single.out, "");
    EXPECT_NE(single.err.find("the check"), std::string::npos) << single.err;

    // Unlike the single equation, a failed worksheet line still prints an empty line, so output
    // and worksheet stay in step, and the error names the line's number.
    const support::Finished sheet = RunCheck(host, {}, "2H2+O2=2H2O\n");
    EXPECT_EQ(sheet.exit_code, 2);
    EXPECT_EQ(sheet.out, "\n");
    EXPECT_NE(sheet.err.find("line 1: the check"), std::string::npos) << sheet.err;
}

}  // namespace
}  // namespace zentavir::balancer
