#pragma once

#include "channels/supported_profiles.h"

// The profiles the gateway can send, built in code. Its RORG and FUNC entries carry
// no "ico".
class TSupportedProfilesTx : public TSupportedProfiles {
public:
    TSupportedProfilesTx();

protected:
    void Build() override;
};
