/*
 * Turns scenario text into a Scenario, one statement per line. Words drops everything from '#' and
 * splits on whitespace; LineParser picks the statement by its first word and word count and
 * appends what it parsed to the scenario. ParseScenario stops at the first bad line and reports
 * its line number, counting blank and comment lines. IDs are written most significant byte first
 * but stored ID0 first, so ParseId reverses them and FormatId reverses them back.
 */
#include "sim/scenario.h"

#include "sim/gateway_registers.h"

#include <charconv>
#include <sstream>

namespace gw {

namespace {

// The text starts with a newline, so its first line is empty and skipped. DefaultScenario
// dereferences the parse result unchecked, so this text must always parse.
constexpr const char* DefaultText = R"(
# A building floor: climate sensors, presence, air quality, meters, switches, contacts.
transceiver 01-8A-2B-3C
service 1000 215
service 1009 102
service 1001 5
service 1002 192
service 1003 12
service 1004 1152
service 1005 2
service 1006 2
service 1007 1
service 1008 1
service 1028 0x0208
service 1029 0x0103
service 1030 1204
service 1031 1198
service 1032 6
service 1053 10
service 1054 5
service 1060 1
rx 0  01-80-11-01 A5-02-05 every 8
rx 1  01-80-11-02 A5-02-05 every 11
rx 2  01-80-11-03 A5-04-01 every 9
rx 3  01-80-11-04 A5-04-01 every 14
rx 4  01-80-11-05 A5-07-01 every 6
rx 5  01-80-11-06 A5-07-01 every 12
rx 7  01-80-11-08 A5-09-04 every 10
rx 8  01-80-11-09 A5-09-05 every 13
rx 9  01-80-11-0A A5-02-05 every 16
rx 10 FE-F1-00-01 D2-32-00 every 7
rx 11 FE-F1-00-02 D2-32-01 every 9
rx 12 FE-F1-00-03 D2-32-02 every 11
rx 14 05-10-20-01 D2-01-12 every 10
rx 15 05-10-20-02 D2-01-01 every 15
rx 16 00-2A-3B-01 F6-02-01 every 5
rx 17 00-2A-3B-02 F6-02-01 every 17
rx 18 01-90-00-01 D5-00-01 every 12
rx 19 01-90-00-02 D5-00-01 every 19
rx 20 01-80-11-15 A5-04-02 every 10
rx 21 01-80-11-16 A5-02-05 silent 700
rx 22 01-80-11-17 A5-38-08 every 9
rx 23 01-80-11-18 A5-09-04 every 20
rx 24 01-80-11-19 A5-02-10 every 12
rx 25 01-80-11-1A A5-07-03 every 8
rx 27 01-80-11-1C A5-04-03 every 18
tx 0 01-8A-2B-3C 05-10-20-01 D2-01-12 values 1 100 0 0 0 0 0 learn 0 send 0
tx 1 01-8A-2B-3D FF-FF-FF-FF A5-02-05 values 215 0 0 0 0 0 0 learn 0 send 0
tx 2 01-8A-2B-3E 00-2A-3B-01 F6-02-01 values 1 1 0 0 0 0 0 learn 0 send 3
tx 3 01-8A-2B-3F 05-10-20-02 A5-20-01 values 50 210 1 0 0 0 0 learn 1 send 0
tx 4 01-8A-2B-40 FF-FF-FF-FF D5-00-01 values 1 0 0 0 0 0 0 learn 0 send 0
teach 05-11-22-33 A5-02-05 10
teach 05-44-55-66 none 60
teach 05-77-88-99 D5-00-01 70
teach 05-AA-BB-CC F6-02-01 9999
teach-every 20
)";

// When there is no '#', find gives npos and substr keeps the whole line.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream stream{std::string(line.substr(0, line.find('#')))};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// An empty optional is out of range; both bounds are inclusive.
bool InRange(const std::optional<long>& n, long low, long high) {
    return n && *n >= low && *n <= high;
}

class LineParser {
public:
    explicit LineParser(Scenario& s) : scenario(s) {}

    // Empty on success, else what is wrong.
    std::string Parse(const std::vector<std::string>& w) {
        // The caller skips empty lines, so w[0] exists. A known keyword with the wrong word count
        // falls through to "unknown statement": a bare "transceiver" does not report "bad ID".
        const std::string& what = w[0];
        if (what == "transceiver" && w.size() == 2) {
            auto id = ParseId(w[1]);
            if (!id) return "bad ID";
            scenario.transceiver = *id;
            return {};
        }
        if (what == "service" && w.size() == 3) {
            auto reg = ParseNumber(w[1]);
            auto value = ParseNumber(w[2]);
            // Registers 1000 .. 1119 (Service + ServiceServed - 1); a register named twice is
            // stored twice, in order.
            if (!InRange(reg, Service, Service + ServiceServed - 1) || !InRange(value, 0, 65535)) {
                return "bad register or value";
            }
            scenario.service.emplace_back(static_cast<uint16_t>(*reg),
                                          static_cast<uint16_t>(*value));
            return {};
        }
        if (what == "rx" && w.size() >= 4) return Rx(w);
        if (what == "tx" && w.size() >= 5) return Tx(w);
        if (what == "teach" && (w.size() == 3 || w.size() == 4)) return Teach(w);
        if (what == "teach-every" && w.size() == 2) {
            auto s = ParseNumber(w[1]);
            if (!InRange(s, 0, 86400)) return "bad interval";
            scenario.teachEverySeconds = static_cast<int>(*s);
            return {};
        }
        return "unknown statement";
    }

private:
    std::string Rx(const std::vector<std::string>& w) {
        RxAssignment rx;
        auto channel = ParseNumber(w[1]);
        auto id = ParseId(w[2]);
        auto eep = ParseEep(w[3]);
        if (!InRange(channel, 0, Channels - 1) || !id || !eep) return "bad channel, ID or EEP";
        rx.channel = static_cast<int>(*channel);
        rx.id = *id;
        rx.eep = *eep;
        // Options come in word pairs, each number 1 .. 86400; a repeated option overwrites the
        // earlier one, and everySeconds stays 10 unless given.
        for (size_t i = 4; i < w.size(); i += 2) {
            if (i + 1 >= w.size()) return "missing number after " + w[i];
            auto n = ParseNumber(w[i + 1]);
            if (!InRange(n, 1, 86400)) return "bad number after " + w[i];
            if (w[i] == "every")
                rx.everySeconds = static_cast<int>(*n);
            else if (w[i] == "silent")
                rx.silentFor = static_cast<int>(*n);
            else
                return "unknown word " + w[i];
        }
        scenario.rx.push_back(rx);
        return {};
    }

    std::string Tx(const std::vector<std::string>& w) {
        TxDefinition tx;
        auto channel = ParseNumber(w[1]);
        auto source = ParseId(w[2]);
        auto destination = ParseId(w[3]);
        auto eep = ParseEep(w[4]);
        if (!InRange(channel, 0, Channels - 1) || !source || !destination || !eep) {
            return "bad channel, ID or EEP";
        }
        tx.channel = static_cast<int>(*channel);
        // Source goes to words 0..3 and destination to 4..7, both in stored order, ID0 first; the
        // EEP fills words 8..10.
        for (int k = 0; k < 4; ++k) {
            tx.words[TSource + k] = (*source)[k];
            tx.words[TDestination + k] = (*destination)[k];
        }
        tx.words[TRorg] = eep->rorg;
        tx.words[TRorg + 1] = eep->func;
        tx.words[TRorg + 2] = eep->type;
        // Words not named stay 0. "values" takes exactly seven numbers into words 11..17; "learn"
        // writes word 18 and "send" word 19, each 0 .. 111. A trailing "learn" without a number
        // fails the size check and is reported as an unknown word.
        for (size_t i = 5; i < w.size();) {
            if (w[i] == "values") {
                for (int v = 0; v < 7; ++v) {
                    if (i + 1 + v >= w.size()) return "values needs seven numbers";
                    auto n = ParseNumber(w[i + 1 + v]);
                    if (!InRange(n, 0, 65535)) return "bad value";
                    tx.words[TValue1 + v] = static_cast<uint16_t>(*n);
                }
                i += 8;
            } else if ((w[i] == "learn" || w[i] == "send") && i + 1 < w.size()) {
                auto n = ParseNumber(w[i + 1]);
                if (!InRange(n, 0, 111)) return "bad number after " + w[i];
                tx.words[w[i] == "learn" ? TLearn : TSend] = static_cast<uint16_t>(*n);
                i += 2;
            } else {
                return "unknown word " + w[i];
            }
        }
        scenario.tx.push_back(tx);
        return {};
    }

    std::string Teach(const std::vector<std::string>& w) {
        TeachInDevice device;
        auto id = ParseId(w[1]);
        if (!id) return "bad ID";
        device.id = *id;
        // "none" leaves the EEP empty; without a fourth word the manufacturer keeps its default
        // 9999.
        if (w[2] != "none") {
            device.eep = ParseEep(w[2]);
            if (!device.eep) return "bad EEP";
        }
        if (w.size() == 4) {
            auto m = ParseNumber(w[3]);
            if (!InRange(m, 0, 65535)) return "bad manufacturer";
            device.manufacturer = static_cast<uint16_t>(*m);
        }
        scenario.teachIns.push_back(device);
        return {};
    }

    Scenario& scenario;
};

// N two-digit hex pairs joined by '-', so exactly 3N-1 characters: "01-8A-2B-3C" is 11 for N = 4.
// The end check rejects any pair that is not two hex digits.
template <size_t N>
std::optional<std::array<uint8_t, N>> ParsePairs(std::string_view text) {
    if (text.size() != 3 * N - 1) return std::nullopt;
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        if (i + 1 < N && text[3 * i + 2] != '-') return std::nullopt;
        unsigned value = 0;
        const char* first = text.data() + 3 * i;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(value);
    }
    return bytes;
}

}  // namespace

std::optional<Scenario> ParseScenario(std::string_view text, std::string& error) {
    Scenario scenario;
    LineParser parser(scenario);
    int number = 0;
    // Running while start equals the size reads a last line with no newline; after a final newline
    // that pass sees an empty line and skips it.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        const auto words = Words(text.substr(start, end - start));
        start = end + 1;
        if (words.empty()) continue;
        if (std::string problem = parser.Parse(words); !problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
    }
    return scenario;
}

Scenario DefaultScenario() {
    std::string error;
    // The error text is dropped, since the built-in text parses.
    return *ParseScenario(DefaultText, error);
}

std::optional<Id> ParseId(std::string_view text) {
    auto bytes = ParsePairs<4>(text);
    if (!bytes) return std::nullopt;
    // "01-8A-2B-3C" becomes {0x3C, 0x2B, 0x8A, 0x01}.
    return Id{(*bytes)[3], (*bytes)[2], (*bytes)[1], (*bytes)[0]};
}

std::optional<Eep> ParseEep(std::string_view text) {
    auto bytes = ParsePairs<3>(text);
    if (!bytes) return std::nullopt;
    // EEP bytes keep their written order: RORG, FUNC, TYPE.
    return Eep{(*bytes)[0], (*bytes)[1], (*bytes)[2]};
}

std::optional<long> ParseNumber(std::string_view text) {
    int base = 10;
    // The prefix counts only with more than two characters, so a bare "0x" is parsed in decimal
    // and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be consumed: "12a" is rejected, not read as 12.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string FormatId(const Id& id) {
    char text[12];
    // The buffer holds the 11 characters plus the terminator.
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X", id[3], id[2], id[1], id[0]);
    return text;
}

}  // namespace gw
