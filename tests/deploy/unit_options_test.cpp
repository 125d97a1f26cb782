// The systemd units as systemd would start them: their command line, with the options of
// /etc/default/zentavir-service as the manual page and docs/deploy.md show them, read by the
// service's own option reader. An option added there must keep the unit's others: a class
// service that fell back to 127.0.0.1 would be unreachable from the pupils' machines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server/service_options.h"

namespace zentavir::balancer {
namespace {

const std::string kSource = ZENTAVIR_SOURCE_DIR;

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// "NAME=value" or "NAME="value"" (quotes removed, as systemd does); false for anything else.
bool ReadAssignment(std::string text, std::map<std::string, std::string>& into) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    std::string value = text.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    into[text.substr(0, equals)] = value;
    return true;
}

// The arguments systemd gives the program of `unit` (after its path) for instance `instance`,
// with `environment_file` as the text of /etc/default/zentavir-service: Environment= first,
// the file's assignments over them, then ExecStart= with "$NAME" split into words and "%i"
// the instance.
std::vector<std::string> StartArguments(const std::string& unit, const std::string& instance,
                                        const std::string& environment_file) {
    std::map<std::string, std::string> environment;
    std::string exec_start;
    for (const std::string& line : Lines(FileText(unit))) {
        if (line.starts_with("Environment=")) {
            EXPECT_TRUE(ReadAssignment(line.substr(12), environment)) << line;
        } else if (line.starts_with("EnvironmentFile=")) {
            EXPECT_EQ(line, "EnvironmentFile=-/etc/default/zentavir-service");
        } else if (line.starts_with("ExecStart=")) {
            exec_start = line.substr(10);
        }
    }
    for (const std::string& line : Lines(environment_file)) ReadAssignment(line, environment);

    std::vector<std::string> arguments;
    for (std::string word : Words(exec_start)) {
        if (word.starts_with('$')) {
            for (const std::string& part : Words(environment[word.substr(1)])) {
                arguments.push_back(part);
            }
            continue;
        }
        for (std::size_t at = word.find("%i"); at != std::string::npos; at = word.find("%i")) {
            word.replace(at, 2, instance);
        }
        arguments.push_back(word);
    }
    EXPECT_FALSE(arguments.empty()) << unit;
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's path
    return arguments;
}

// Every line that sets ZENTAVIR_SERVICE_OPTIONS in `text`, roff's "\-" read as "-".
std::vector<std::string> OptionExamples(const std::string& text) {
    std::vector<std::string> examples;
    for (std::string line : Lines(text)) {
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-")) {
            line.erase(at, 1);
        }
        const std::size_t start = line.find("ZENTAVIR_SERVICE_OPTIONS=\"");
        if (start == std::string::npos) continue;
        const std::size_t end = line.find('"', start + 26);
        if (end == std::string::npos) continue;
        examples.push_back(line.substr(start, end + 1 - start));
    }
    return examples;
}

// The last "--bind X" of `words`, or `otherwise`.
std::string LastBind(const std::vector<std::string>& words, const std::string& otherwise) {
    std::string bind = otherwise;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--bind") bind = words[i + 1];
    }
    return bind;
}

struct UnitCase {
    const char* name;
    std::string unit;
    std::string instance;
    unsigned port;
};

void PrintTo(const UnitCase& row, std::ostream* out) { *out << row.name; }

class UnitOptionsTest : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitOptionsTest, WithoutOptionsListensOnEveryNetwork) {
    std::vector<std::string> arguments =
        StartArguments(kSource + GetParam().unit, GetParam().instance, "");
    const ServiceOptions options =
        ParseServiceOptions(std::vector<std::string_view>(arguments.begin(), arguments.end()));
    EXPECT_EQ(options.bind, "0.0.0.0");
    EXPECT_EQ(options.port, GetParam().port);
}

TEST_P(UnitOptionsTest, TheDocumentedOptionsKeepTheUnitsOthers) {
    std::vector<std::string> examples;
    for (const char* document : {"/packaging/man/zentavir-service.1", "/docs/deploy.md",
                                 "/deploy/systemd/zentavir-service.service",
                                 "/deploy/systemd/zentavir-service@.service"}) {
        for (const std::string& example : OptionExamples(FileText(kSource + document))) {
            examples.push_back(example);
        }
    }
    ASSERT_GE(examples.size(), 5u);
    for (const std::string& example : examples) {
        std::map<std::string, std::string> set;
        ASSERT_TRUE(ReadAssignment(example, set)) << example;
        const std::vector<std::string> added = Words(set["ZENTAVIR_SERVICE_OPTIONS"]);
        std::vector<std::string> arguments =
            StartArguments(kSource + GetParam().unit, GetParam().instance, example);
        const ServiceOptions options =
            ParseServiceOptions(std::vector<std::string_view>(arguments.begin(), arguments.end()));
        // The unit's own bind and port stay unless the file names its own.
        EXPECT_EQ(options.bind, LastBind(added, "0.0.0.0")) << example;
        EXPECT_EQ(options.port, GetParam().port) << example;
        const bool proxy =
            set["ZENTAVIR_SERVICE_OPTIONS"].find("--trusted-proxy") != std::string::npos;
        EXPECT_EQ(options.trusted_proxies.Empty(), !proxy) << example;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitOptionsTest,
    testing::Values(UnitCase{"Plain", "/deploy/systemd/zentavir-service.service", "", 8731},
                    UnitCase{"Template", "/deploy/systemd/zentavir-service@.service", "8732",
                             8732}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavir::balancer
