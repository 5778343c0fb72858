// ID and EEP texts as typed, and the value texts of random register words on
// every catalogued profile, received and sent.
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/value_formatting.h"
#include "channels/value_reading.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstdlib>

namespace {

const std::vector<ProfileEntry>& Profiles(bool tx) {
    static const std::vector<ProfileEntry> rx = TypeEntries(SupportedProfilesRx());
    static const std::vector<ProfileEntry> sent = TypeEntries(SupportedProfilesTx());
    return tx ? sent : rx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace StringsFormatting;
    FuzzInput input(data, size);
    const QString typed = input.Text(40);
    try {
        const auto id = ParseIdText(typed);
        // what parses writes back as a text that parses to the same bytes
        if (ParseIdText(FormatIdBytes(id[0], id[1], id[2], id[3])) != id) std::abort();
    } catch (const EConvertError&) {
    }
    try {
        const auto eep = ParseEepText(typed);
        if (ParseEepText(FormatEep(eep[0], eep[1], eep[2])) != eep) std::abort();
    } catch (const EConvertError&) {
    }
    (void)ReadValueText(typed);

    const bool tx = input.Byte() & 1;
    std::array<quint16, 7> words{};
    for (quint16& word : words)
        word = input.Word();
    for (const ProfileEntry& profile : Profiles(tx)) {
        const auto texts = FormatValues(EepNumber(profile.Rorg, profile.Func, profile.Type), words,
                                        tx ? Direction::Tx : Direction::Rx);
        for (const QString& text : texts)
            (void)ReadValueText(text);
    }
    (void)FormatValue(static_cast<qint32>(input.Word() << 16 | input.Word()), input.Byte(),
                      input.Byte() / 10.0);
    return 0;
}
