/*
 * Fetches the electron balance of a reaction from the service's JSON API and makes it printable.
 * ExplainReaction builds the address, reads the JSON body and takes the notebook text, or the note
 * in its place. A failed request or an unusable answer comes back as a result with ok false.
 */
#include "app/cli/explain_reaction.h"

#include <nlohmann/json.hpp>

#include "app/cli/terminal_text.h"

namespace zentavir {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

CliExplanation Failed(std::string message) {
    return {.ok = false, .notebook = "", .message = std::move(message)};
}

}  // namespace

std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because a negative char would index kHex out of range. A "+" (0x2B) becomes
        // "%2B"; left bare, it is commonly read as a space in a query.
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

std::string ExplainAddress(std::string_view host, std::string_view reaction) {
    return "http://" + std::string(host) + "/api/v1/balance?reaction=" + PercentEncoded(reaction) +
           "&explain=1";
}

CliExplanation ExplainReaction(std::string_view reaction, HttpClient& client,
                               const ServiceHosts& hosts) {
    std::string body;
    try {
        body = client.Get(ExplainAddress(hosts.balance, reaction));
    } catch (const FetchError& error) {
        return Failed("the explanation: " + ErrorLines(error.what()));
    }
    // Invalid JSON gives a discarded value instead of an exception, and the object test below
    // turns it down.
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object() || !answer.contains("explanation") ||
        !answer["explanation"].is_object()) {
        return Failed("the explanation: the service's answer holds none.");
    }
    const nlohmann::json& explanation = answer["explanation"];
    const auto text = [&](const char* field) -> std::string {
        const auto found = explanation.find(field);
        return found != explanation.end() && found->is_string() ? found->get<std::string>() : "";
    };
    std::string notebook = text("notebook");
    if (notebook.empty()) notebook = text("note");
    if (notebook.empty()) return Failed("the explanation: the service's answer holds none.");
    // The caller prints the text without adding a line break. back() is allowed here because empty
    // text has already returned.
    if (notebook.back() != '\n') notebook += '\n';
    return {.ok = true, .notebook = ForTerminal(notebook), .message = ""};
}

}  // namespace zentavir
