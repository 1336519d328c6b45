#pragma once
// The settings as the screens show them in boxes named after their fields:
// which boxes a screen has, each box's text, and the reading of the boxes
// back into the settings, refusing what could not be saved as typed.
// Plain C++, no window.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/system_spec.h"

namespace settings {

// One box of a settings screen: its name (the field's), the caption beside
// it, and the field it shows.
struct SettingBox {
    using Field = std::variant<std::string SystemSpec::*, int16_t SystemSpec::*, double SystemSpec::*,
                               Money SystemSpec::*>;
    const char* name;
    const char* caption;
    Field field;
};

// The system specification screen's 34 boxes, in the order they are filled.
const std::vector<SettingBox>& systemSpecBoxes();
// The credit-bureau constants screen's nine boxes.
const std::vector<SettingBox>& creditBureauBoxes();

// The field's value as the box shows it: text unchanged, numbers and money
// in plain decimal form with a zero before the point ("0.5").
std::string SettingBoxText(const SystemSpec& spec, const SettingBox& box);

// Why a text cannot be kept in a settings file so that it reads back as it is
// (a double quote in a text the writer must quote; a character outside the
// workstation's code page), or nullopt when it can.
std::optional<std::string> WhyNotStorable(std::string_view text);

// A box whose text cannot go into the settings: its name, its caption and why.
struct BoxRefusal {
    std::string box;
    std::string caption;
    std::string reason;
    // "Nothing was saved: <caption> <reason>."
    std::string message() const;
};

// Reads every box's text (textOf(name)) into its field of `spec`: texts as
// typed, numbers and money by number reading, whole numbers (int16 fields)
// only when whole and in range. The first box that cannot be taken is
// returned, and then `spec` is left as it was; nullopt when all were taken.
std::optional<BoxRefusal> ReadSettingBoxes(const std::vector<SettingBox>& boxes,
                                           const std::function<std::string(const std::string&)>& textOf,
                                           SystemSpec& spec);

// The sensitive settings page's boxes, as typed.
struct SensitiveSettings {
    std::string canWriteReceipt;  // TxtCanWriteReceipt
    std::string receiptWidth;     // TxtReceiptWidth
    std::string nextReceipt;      // TxtNextReceiptNumber
    std::string backupDrive;      // TxtBackupDriveLetter
    std::string nextSku;          // TxtNextSkuNumber
};

inline constexpr const char* kReceiptFileName = "wreceipt.dat";

// What the page shows when it opens: the workstation's receipt and backup
// settings as held in `st.local`, the next stock number, and as next receipt
// number the last one used (wreceipt.dat at the local prefix) plus 1, empty
// when that file is missing or holds no whole number.
SensitiveSettings SensitiveSettingsShown(platform::FileChannels& files, const SettingsState& st);

// The first box of the page that its exit could not save as typed: a
// workstation text that would not read back, or a next receipt number whose
// last-used number (the leading number less 1) is positive but not a whole
// number that plain digits can write. nullopt when the exit may go on.
std::optional<BoxRefusal> CheckSensitiveSettings(const SensitiveSettings& typed);

// The page's exit, once checked: wreceipt.dat gets the last receipt number
// used (the leading number of nextReceipt less 1) only when that is above 0;
// the workstation settings are saved with the backup drive (the other two
// were taken when their boxes were left); the next stock number (leading
// number) replaces the settings' own in memory only when above 0.
// Failures of the files reach the caller.
void SaveSensitiveSettings(SettingsEnv& env, const SensitiveSettings& typed);

}  // namespace settings
