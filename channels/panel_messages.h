#pragma once

// What the channel views say when a channel cannot be saved as entered. The three
// blanks on either side belong to the texts.
namespace PanelMessages {

inline constexpr const char* MissingCharacter = "   Missing character.   ";
inline constexpr const char* InvalidIdNumber = "   Invalid ID number.   ";
inline constexpr const char* EepNotSelected = "   EEP is not selected.   ";
inline constexpr const char* InvalidNumber =
    "   Invalid number. Enter a whole number from 0 to 65535.   ";
inline constexpr const char* InvalidBaseId =
    "   Invalid Base ID number. Enter a hexadecimal number from FF-FF-FF-01 to FF-FF-FF-28.";

}  // namespace PanelMessages
