// Test-only program: opens the profile store in the data home it is given
// (XDG_DATA_HOME) and saves changing profiles until it stops itself with
// SIGKILL at a chosen moment of a chosen save. The store's kill test then
// checks what that moment left on the disk.
// Arguments: the run's number, which every name it saves carries; the step
// ("written", "flushed" or "renamed"); the number of the save to stop in
// (counted from 0). Save i names the player "Player<run>-" + i times 'x'.
#include "engine/core/files/StorageRoot.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/store/StorageKey.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace TolvEngine;

namespace {

ReplaceStep g_stopStep = ReplaceStep::Renamed;
unsigned g_stopSave = 0;
unsigned g_save = 0;

void StopAt(ReplaceStep step) {
    if (step == g_stopStep && g_save == g_stopSave) raise(SIGKILL);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: profile_save_driver RUN written|flushed|renamed SAVE\n");
        return 2;
    }
    const WString run = Utf8ToWide(argv[1]);
    if (std::strcmp(argv[2], "written") == 0) g_stopStep = ReplaceStep::Written;
    else if (std::strcmp(argv[2], "flushed") == 0) g_stopStep = ReplaceStep::Flushed;
    else if (std::strcmp(argv[2], "renamed") == 0) g_stopStep = ReplaceStep::Renamed;
    else return 2;
    g_stopSave = unsigned(std::strtoul(argv[3], nullptr, 10));
    const WString name = u"Kill Test";
    SetStorageKeyName(name);
    StorageRoot storage(name);
    IProfileMgr store(u"zpk6.save", 0, 125, &storage);
    if (!store.GetCurrentProfile()) store.CreateProfile(u"Player");
    SetReplaceStepHook(StopAt);
    for (g_save = 0;; ++g_save) {
        // Names of changing length, so that the files differ in size as well.
        IProfile* profile = store.GetCurrentProfile();
        profile->m_Name = u"Player" + run + u"-" + WString(g_save % 97, u'x');
        profile->m_MusicVolume = double(g_save % 1000) / 1000.0;
        if (store.GetProfiles().size() < 2 + g_save % 5)
            store.GetProfiles().push_back(std::make_unique<IProfile>(FormatW(u"Extra %u", g_save)));
        else if (g_save % 7 == 0)
            store.GetProfiles().pop_back();
        store.Save();
    }
}
