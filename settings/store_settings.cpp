/*
 * Creates a new store's settings from its name and address. defaultSystemSpec fills the store
 * record and defaultLocalSpec the workstation record. writeStoreSettings then saves both store
 * files through SaveSystemSpec, makes their backups with BackupSystemSpec and writes the
 * workstation file. Each writer builds its own SettingsState and SettingsEnv, because the settings
 * routines take everything through that environment.
 */
#include "settings/store_settings.h"

#include "platform/failure.h"
#include "platform/workstation.h"

namespace settings {

StoreIdentity StoreIdentity::demo() {
    return {"Torvane Demo Furniture", "1200 Harbor Road", "Millbrook", "OH", "43001", "(614) 555-0142"};
}

SystemSpec defaultSystemSpec(const StoreIdentity& store) {
    SystemSpec s;
    s.spconame = store.name;
    s.spcostreet = store.street;
    s.spcocity = store.city;
    s.spcostate = store.state;
    s.spcozip = store.zip;
    s.spcophone = store.phone;
    // New accounts default to the store's own town.
    s.spcity = store.city;
    s.spstate = store.state;
    s.spzip = store.zip;

    s.SPLATENO = 10;
    s.LATEPCT = 0.05;
    s.TOPLATE = 10;
    s.BotLate = 1;
    s.LateChMethod = "P";

    s.TxtUseAccountTimer = "Y";
    s.TxtCreditBureauType = 1;
    s.txInternalVersionNo = kCurrentDataVersion;
    s.SensitiveCodeTimes11 = Money();  // no sensitive code
    return s;
}

LocalSpec defaultLocalSpec() { return {"YES", "W", ""}; }

void writeStoreSettings(platform::FileChannels& files, const StoreIdentity& store, int16_t dataVersion) {
    // All four names are checked before anything is written, so a store with any of its files or
    // backups keeps them all untouched.
    for (const char* f : {kWSpecFile, kExtraDataFile, "M:\\WSpec.old", "M:\\Wextradata.old"})
        if (files.exists(f)) throw platform::Failure(58, "File already exists", f);

    platform::Workstation workstation{std::filesystem::path()};
    SettingsState state;
    state.spec = defaultSystemSpec(store);
    // Overrides the default version, so an older store's settings can be made and later upgraded.
    state.spec.txInternalVersionNo = dataVersion;
    state.local = defaultLocalSpec();
    // localSpecPath prefixes kLocalSpecName with this; left empty, the file would be written
    // without a drive.
    state.localPrefix = "G:";
    SettingsEnv env{files, workstation, state, {}, {}};

    SaveSystemSpec(env);
    // Both backups were absent, so each is copied from the file just saved.
    BackupSystemSpec(env);
    // The result is ignored: a workstation file that already exists is kept.
    writeWorkstationSettings(files);
}

bool writeWorkstationSettings(platform::FileChannels& files) {
    platform::Workstation workstation{std::filesystem::path()};
    SettingsState state;
    state.local = defaultLocalSpec();
    state.localPrefix = "G:";
    if (files.exists(localSpecPath(state))) return false;
    SettingsEnv env{files, workstation, state, {}, {}};
    SaveLocalSpec(env);
    return true;
}

}  // namespace settings
