/*
 * Maps each settings box to a SystemSpec field through a member pointer of one of four types, and
 * lets std::visit with Overload pick how to read, write back and format that field.
 * ReadSettingBoxes reads every box before assigning any, so a refusal leaves the settings
 * untouched. WhyNotStorable is the shared test that a text can go into the settings file. The
 * second part serves the sensitive page: the values it shows come from the workstation state and
 * the receipt file, are checked by CheckSensitiveSettings and are written by
 * SaveSensitiveSettings.
 */
#include "settings/setting_boxes.h"

#include <cmath>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/numbers.h"

namespace settings {

namespace {

using S = SystemSpec;

// Overload inherits each lambda's call operator, so one visitor holds a case for each
// member-pointer type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Plain digits can write a whole number up to this (beyond it the general
// form turns to an exponent).
constexpr double kLargestPlainWhole = 1e15;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A value for a box's field, read from its text; or why it cannot be.
using Reading = std::variant<std::string, int16_t, double, Money>;

// Sets why in both refusals: numberReading throws for a number too large and gives no value for
// text that is not a number.
std::optional<double> numberOf(const std::string& text, std::string& why) {
    std::optional<double> v;
    try {
        v = platform::numberReading(text);
    } catch (const platform::Failure&) {
        why = "is too large: " + quoted(text);
        return std::nullopt;
    }
    if (!v) why = "is not a number: " + quoted(text);
    return v;
}

// Each case matches the type of box.field, so the Reading built is always that field's
// alternative.
std::optional<Reading> readBox(const SettingBox& box, const std::string& text, std::string& why) {
    return std::visit(
        Overload{
            [&](std::string S::*) -> std::optional<Reading> {
                if (auto problem = WhyNotStorable(text)) {
                    why = *problem;
                    return std::nullopt;
                }
                return Reading(text);
            },
            [&](int16_t S::*) -> std::optional<Reading> {
                auto v = numberOf(text, why);
                if (!v) return std::nullopt;
                // Checked before the cast, since converting a double outside int16_t's range is
                // undefined; "12.5" and "40000" are both refused.
                if (*v != std::floor(*v) || *v < INT16_MIN || *v > INT16_MAX) {
                    why = "must be a whole number from -32768 to 32767: " + quoted(text);
                    return std::nullopt;
                }
                return Reading(static_cast<int16_t>(*v));
            },
            [&](double S::*) -> std::optional<Reading> {
                auto v = numberOf(text, why);
                if (!v) return std::nullopt;
                return Reading(*v);
            },
            [&](Money S::*) -> std::optional<Reading> {
                auto v = numberOf(text, why);
                if (!v) return std::nullopt;
                try {
                    // Money::fromDouble throws for an amount it cannot hold, and the catch turns
                    // that into a refusal.
                    return Reading(Money::fromDouble(*v));
                } catch (const platform::Failure&) {
                    why = "is too large for an amount: " + quoted(text);
                    return std::nullopt;
                }
            },
        },
        box.field);
}

void assign(SystemSpec& spec, const SettingBox& box, const Reading& value) {
    // std::get cannot miss here, because readBox built the value from the same box.field.
    std::visit(Overload{
                   [&](std::string S::*m) { spec.*m = std::get<std::string>(value); },
                   [&](int16_t S::*m) { spec.*m = std::get<int16_t>(value); },
                   [&](double S::*m) { spec.*m = std::get<double>(value); },
                   [&](Money S::*m) { spec.*m = std::get<Money>(value); },
               },
               box.field);
}

std::optional<BoxRefusal> storable(const char* box, const char* caption, const std::string& text) {
    // Gives the sensitive page a refusal in the same form as the settings boxes.
    if (auto why = WhyNotStorable(text)) return BoxRefusal{box, caption, *why};
    return std::nullopt;
}

}  // namespace

const std::vector<SettingBox>& systemSpecBoxes() {
    // Built once, on first use. The order is both layout and tab order: the first 17, spcity to
    // SPLATENO, fill the left column, and Delivery starts the right.
    static const std::vector<SettingBox> boxes = {
        {"spcity", "Default City", &S::spcity},
        {"spstate", "Default State", &S::spstate},
        {"LATEPCT", "Late Charge Percent", &S::LATEPCT},
        {"TOPLATE", "Largest Late Charge", &S::TOPLATE},
        {"spzip", "Default Zip", &S::spzip},
        {"spinsur", "Default Insurance", &S::spinsur},
        {"spnummo", "Number of Months", &S::spnummo},
        {"spirate", "Interest Rate", &S::spirate},
        {"spstfact", "Sales Tax Factor", &S::spstfact},
        {"spconame", "Company Name", &S::spconame},
        {"spcostreet", "Company Street", &S::spcostreet},
        {"spcocity", "Company City", &S::spcocity},
        {"spcostate", "Company State", &S::spcostate},
        {"spcozip", "Company Zip", &S::spcozip},
        {"spcophone", "Company Phone", &S::spcophone},
        {"spfilefee", "Filing Fee", &S::spfilefee},
        {"SPLATENO", "Late Charge Number", &S::SPLATENO},
        {"Delivery", "Delivery Charge", &S::Delivery},
        {"Text20", "Text 20", &S::Text20},
        {"BotLate", "Smallest Late Charge", &S::BotLate},
        {"LateChMethod", "Late Charge Method", &S::LateChMethod},
        {"TxtLastAccountNumber", "Last Account Number", &S::TxtLastAccountNumber},
        {"TxtConvertSource", "Convert Source", &S::TxtConvertSource},
        {"TxtPrintTSNBefore", "Print TSN Before", &S::TxtPrintTSNBefore},
        {"TxtStopDuringReceipt", "Stop During Receipt", &S::TxtStopDuringReceipt},
        {"TxtNoDaysReminder", "Reminder Days", &S::TxtNoDaysReminder},
        {"TxtHowFigureTSN", "How to Figure TSN", &S::TxtHowFigureTSN},
        {"IsDeliveryTaxable", "Delivery Taxable", &S::IsDeliveryTaxable},
        {"IsLaborTaxable", "Labor Taxable", &S::IsLaborTaxable},
        {"TxtForceLate", "Force Late Charge", &S::TxtForceLate},
        {"Aquisition", "Acquisition Fee", &S::Aquisition},
        {"TxtUseDptMark", "Use Dpt. Mark", &S::TxtUseDptMark},
        {"TxtAddto5", "Add to 5", &S::TxtAddto5},
        {"TxtUseAccountTimer", "Use Account Timer", &S::TxtUseAccountTimer},
    };
    return boxes;
}

const std::vector<SettingBox>& creditBureauBoxes() {
    // Same form as systemSpecBoxes, for the credit bureau fields.
    static const std::vector<SettingBox> boxes = {
        {"TxtCreditGrantorPhone", "Credit Grantor Phone", &S::TxtCreditGrantorPhone},
        {"TxtCreditGrantorCode", "Credit Grantor Code", &S::TxtCreditGrantorCode},
        {"TxtCreditReporterName", "Reporter Name", &S::TxtCreditReporterName},
        {"TxtCreditReporterAddress", "Reporter Address", &S::TxtCreditReporterAddress},
        {"TxtTransUnionID", "Trans Union ID", &S::TxtTransUnionID},
        {"TxtInnovisID", "Innovis ID", &S::TxtInnovisID},
        {"TxtExperianID", "Experian ID", &S::TxtExperianID},
        {"TxtEquifaxID", "Equifax ID", &S::TxtEquifaxID},
        {"TxtCreditBureauType", "Credit Bureau Type", &S::TxtCreditBureauType},
    };
    return boxes;
}

std::string SettingBoxText(const SystemSpec& spec, const SettingBox& box) {
    // Formats each field by its type: whole numbers with std::to_string, doubles and amounts with
    // the platform's number and money text.
    return std::visit(Overload{
                          [&](std::string S::*m) { return spec.*m; },
                          [&](int16_t S::*m) { return std::to_string(spec.*m); },
                          [&](double S::*m) { return platform::numberText(spec.*m); },
                          [&](Money S::*m) { return platform::moneyText(spec.*m); },
                      },
                      box.field);
}

std::optional<std::string> WhyNotStorable(std::string_view text) {
    // A text that needs quotes in the settings file cannot also hold a double quote.
    if (NeedsQuotes(text) && text.find('"') != std::string_view::npos)
        return "holds a double quote together with a comma, a line end, a leading double quote or blanks at "
               "either end, which the settings file cannot keep: " +
               quoted(std::string(text));
    // A round trip through code page 1252 changes any character that page lacks, so such text is
    // refused.
    if (platform::cp1252ToUtf8(platform::utf8ToCp1252(text)) != text)
        return "holds a character the settings file cannot keep: " + quoted(std::string(text));
    return std::nullopt;
}

// For example: Nothing was saved: Interest Rate is not a number: "abc".
std::string BoxRefusal::message() const { return "Nothing was saved: " + caption + " " + reason + "."; }

std::optional<BoxRefusal> ReadSettingBoxes(const std::vector<SettingBox>& boxes,
                                           const std::function<std::string(const std::string&)>& textOf,
                                           SystemSpec& spec) {
    // All readings are kept first and assigned in a second pass, so the first refusal returns with
    // spec unchanged.
    std::vector<Reading> values;
    values.reserve(boxes.size());
    for (const SettingBox& box : boxes) {
        std::string why;
        std::optional<Reading> v = readBox(box, textOf(box.name), why);
        if (!v) return BoxRefusal{box.name, box.caption, why};
        values.push_back(std::move(*v));
    }
    for (size_t i = 0; i < boxes.size(); ++i) assign(spec, boxes[i], values[i]);
    return std::nullopt;
}

// ---- The sensitive settings page

namespace {

// The receipt file sits under the workstation's path prefix.
std::string receiptPath(const SettingsState& st) { return st.localPrefix + kReceiptFileName; }

// The last receipt number the exit writes: the leading number less 1.
double lastReceiptUsed(const std::string& nextReceipt) { return platform::leadingNumber(nextReceipt) - 1; }

// For example, 999999999999999 passes and 1e15 does not.
bool plainWhole(double v) { return v == std::floor(v) && v < kLargestPlainWhole; }

}  // namespace

SensitiveSettings SensitiveSettingsShown(platform::FileChannels& files, const SettingsState& st) {
    SensitiveSettings shown{.canWriteReceipt = st.local.TxtCanWriteReceipt,
                            .receiptWidth = st.local.TxtReceiptWidth,
                            .backupDrive = st.local.TxtBackupDriveLetter,
                            .nextSku = platform::numberText(st.spec.TxtNextSkuNumber)};
    const std::string path = receiptPath(st);
    // With no receipt file, nextReceipt stays as the struct starts.
    if (!files.exists(path)) return shown;
    auto in = files.openInput(path);
    // An empty file reads as an empty line, which is refused below.
    std::string line = in->atEnd() ? std::string() : in->readLine();
    in->close();
    size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    std::string digits = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    // Only spaces around the digits are allowed: " 1234 " reads as 1234, while "12a" or "-5" leave
    // nextReceipt unset.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return shown;
    double used = platform::leadingNumber(digits);
    // A last number of 1234 shows as 1235; a last number of 999999999999999 would give 1e15, which
    // is not shown.
    if (used + 1 < kLargestPlainWhole) shown.nextReceipt = platform::numberText(used + 1);
    return shown;
}

std::optional<BoxRefusal> CheckSensitiveSettings(const SensitiveSettings& typed) {
    if (auto r = storable("TxtCanWriteReceipt", "Can Write Receipt", typed.canWriteReceipt)) return r;
    if (auto r = storable("TxtReceiptWidth", "(W)ide or (N)arrow Rec.", typed.receiptWidth)) return r;
    double used = lastReceiptUsed(typed.nextReceipt);
    // A next receipt number that reads as 1 or less gives used ≤ 0 and is not checked, matching
    // the save, which then writes no receipt file; "12.5" gives 11.5 and is refused.
    if (used > 0 && !plainWhole(used))
        return BoxRefusal{"TxtNextReceiptNumber", "Next Receipt Number",
                          "must be a whole number of at most 15 digits: " + quoted(typed.nextReceipt)};
    if (auto r = storable("TxtBackupDriveLetter", "Backup Drive ?:\\", typed.backupDrive)) return r;
    return std::nullopt;
}

void SaveSensitiveSettings(SettingsEnv& env, const SensitiveSettings& typed) {
    SettingsState& st = env.state;
    double used = lastReceiptUsed(typed.nextReceipt);
    // Typing 501 writes 500, which the page reads back as 501 next time.
    if (used > 0) {
        auto out = env.files.openOutput(receiptPath(st));
        out->writeLine(platform::numberText(used));
        out->close();
    }
    st.local.TxtBackupDriveLetter = typed.backupDrive;
    // Called after the backup drive is set, so the new drive is in what is saved.
    SaveLocalSpec(env);
    double sku = platform::leadingNumber(typed.nextSku);
    // A stock number that reads as 0 or less leaves the old one in place.
    if (sku > 0) st.spec.TxtNextSkuNumber = sku;
}

}  // namespace settings
