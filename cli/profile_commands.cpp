/*
 * Two commands that need no gateway. RunDecode parses an EEP text and up to seven register words,
 * then prints what they mean for the receive or send direction. RunProfiles lists each TYPE entry
 * of the receive or send catalogue as tab-separated fields. Both answer an exit code.
 */
#include "cli/profile_commands.h"

#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/value_formatting.h"
#include "cli/exit_codes.h"

using namespace StringsFormatting;

int RunDecode(const CliArguments& arguments, QTextStream& out, QTextStream& err) {
    std::array<quint8, 3> eep{};
    try {
        eep = ParseEepText(arguments.Eep);
    } catch (const EConvertError& e) {
        err << e.what() << '\n';
        // A malformed EEP text is reported with the parser's own message and counts as a usage
        // error.
        return ExitCode::Usage;
    }
    std::array<quint16, 7> words{};  // words not given are 0
    // The given words fill the array from the front, so two given words leave words[2] to words[6]
    // at zero.
    std::copy(arguments.Values.begin(), arguments.Values.end(), words.begin());
    const auto texts = FormatValues(EepNumber(eep[0], eep[1], eep[2]), words,
                                    arguments.Tx ? Direction::Tx : Direction::Rx);
    for (const QString& text : texts)
        out << text << '\n';
    return ExitCode::Ok;
}

int RunProfiles(const CliArguments& arguments, QTextStream& out) {
    // The Tx catalogue is cast to the base reference so that both arms of the conditional have one
    // type.
    const TSupportedProfiles& catalogue =
        arguments.Tx ? static_cast<TSupportedProfiles&>(SupportedProfilesTx())
                     : SupportedProfilesRx();
    for (const ProfileEntry& entry : TypeEntries(catalogue)) {
        out << FormatEep(entry.Rorg, entry.Func, entry.Type) << '\t' << entry.RorgTitle << '\t'
            << entry.FuncTitle << '\t' << entry.TypeTitle << '\t' << entry.TypeIco << '\n';
    }
    return ExitCode::Ok;
}
